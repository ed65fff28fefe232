// White-box tests of the panorama creator observer over fake sockets and a
// scheduler whose clock the test moves, fed with pictures that the simulated
// server's encoder makes: the grid of camera moves, the blend of the decoded
// pictures, the stored image, the failures that end a creation and the
// options that would divide by zero.

#include "../runtime/ManualTaskScheduler.h"
#include "IfConnectionManager.h"
#include "IfMsgSocket.h"
#include "IfOvraMessages.h"
#include "OvraFakeSockets.h"
#include "OvraSimClipEncoder.h"
#include "OvraSimPicture.h"
#include "OvraSimRecords.h"
#include "QApp.h"
#include "QCoreSettingsManager.h"
#include "QOvraConnection.h"
#include "QOvraPtzPanoramaCreatorObserver.h"
#include "QOvraRecords.h"
#include "OvraTestRecords.h"
#include "IniValueScan.h"
#include "StoredImageCheck.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace ovratest;

namespace {

constexpr int kPanoramaCamera = 9; // a camera whose background has colour, not grey
constexpr const char* kProfile = "pano";

// The pan and tilt of a record 24 with the panorama command.
std::pair<double, double> move(const SentRecord& record)
{
    EXPECT_EQ(52, record.payload.size());
    EXPECT_EQ(24, qFromLittleEndian<quint16>(record.payload.constData() + 2));
    double x = 0;
    double y = 0;
    std::memcpy(&x, record.payload.constData() + 4, 8);
    std::memcpy(&y, record.payload.constData() + 12, 8);
    return {x, y};
}

// The RGB colour of the simulated camera's background, as the blend makes it.
QRgb backgroundRgb(int camera)
{
    const ovrasim::OvraSimColour c = ovrasim::OvraSimPicture::background(camera);
    const double cb = c.u - 128.0;
    const double cr = c.v - 128.0;
    auto limit = [](double v) { return qBound(0, int(v), 255); };
    return qRgb(limit(c.y + 1.402 * cr), limit(c.y - 0.34414 * cb - 0.71414 * cr), limit(c.y + 1.772 * cb));
}

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class OvraPanoramaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Key frames only: every picture decodes on its own, as after a wait.
        s_clip = new ovrasim::OvraSimClip(ovrasim::OvraSimClipEncoder::encode(kPanoramaCamera, 5, 128, 96, 25, 4, 1));
    }
    static void TearDownTestSuite()
    {
        delete s_clip;
        s_clip = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void TearDown() override
    {
        m_observer.reset();
        m_connection.reset();
        m_scheduler.drop();
        if (m_app) {
            static_cast<QCoreSettingsManager*>(m_app->settingsManager())->clearProfile();
            m_app.reset();
        }
    }

    // A core with the options, a connection whose link 1 takes the camera
    // moves, and the observer of camera kPanoramaCamera of device ovra.001.
    void make(const QStringList& options = {})
    {
        m_app = std::make_unique<QApp>(m_dir.path(),
                                       QStringList{"kov", "-log_path", m_dir.filePath("logs"), "-settings_path",
                                                   m_dir.path()} + options,
                                       0);
        static_cast<QCoreSettingsManager*>(m_app->settingsManager())->setProfile(kProfile);
        m_item.address = "127.0.0.1";
        m_item.port = 4000;
        m_item.login = "op";
        m_item.password = "pw";
        m_connection = std::make_unique<QOvraConnection>(nullptr, m_app.get(), m_item, &m_scheduler, &m_links,
                                                         nullptr);
        remake();
    }

    void remake()
    {
        m_observer.reset();
        m_observer = std::make_unique<QOvraPtzPanoramaCreatorObserver>(
            m_app.get(), &m_scheduler, &m_sockets, m_item, m_connection.get(), kPanoramaCamera, "ovra.001");
    }

    std::vector<std::pair<double, double>> moves() const
    {
        std::vector<std::pair<double, double>> out;
        for (const SentRecord& record : m_links.last(1)->sent(QOvraRecords::kPtz))
            out.push_back(move(record));
        return out;
    }

    // Starts a creation and logs its connection in.
    FakeSocket* createLoggedIn(int columns, int rows, int width, int height)
    {
        const int before = m_sockets.created();
        m_observer->create(columns, rows, width, height);
        if (m_sockets.created() != before + 1)
            return nullptr;
        FakeSocket* socket = m_sockets.last(0);
        socket->setState(IfMsgSocket::Connecting);
        socket->setState(IfMsgSocket::Connected);
        socket->deliver(QOvraRecords::kLoginReply, loginReply(0));
        return socket;
    }

    static void deliverFrame(FakeSocket* socket, int channel, int index = 0)
    {
        const ovrasim::OvraSimPacket& packet = s_clip->packets[size_t(index) % s_clip->packets.size()];
        const auto record = ovrasim::OvraSimRecords::videoFrame(0, channel, packet.key, s_clip->codec,
                                                                s_clip->width, s_clip->height, packet.data);
        socket->deliver(QOvraRecords::kVideoFrame,
                        QByteArray(reinterpret_cast<const char*>(record.data()), int(record.size())));
    }

    QStringList logLines()
    {
        QStringList lines;
        m_app->log()->lines(&lines, 0);
        return lines;
    }

    QString settingsFile() const
    {
        return m_dir.filePath(QStringLiteral("core/global/%1/PtzPanorama_ovra_001_%2.ini").arg(kProfile).arg(kPanoramaCamera));
    }

    static ovrasim::OvraSimClip* s_clip;
    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
    ManualTaskScheduler m_scheduler;
    FakeSocketFactory m_links;
    FakeSocketFactory m_sockets;
    QOvraServerItem m_item;
    std::unique_ptr<QOvraConnection> m_connection;
    std::unique_ptr<QOvraPtzPanoramaCreatorObserver> m_observer;
};

ovrasim::OvraSimClip* OvraPanoramaTest::s_clip = nullptr;

} // namespace

TEST_F(OvraPanoramaTest, ASmallPanoramaIsTakenBlendedStoredAndReadBack)
{
    make();
    EXPECT_EQ(QStringLiteral("PtzPanorama_ovra_001_%1").arg(kPanoramaCamera), m_observer->imageName());
    EXPECT_TRUE(m_observer->isIdle());
    EXPECT_TRUE(m_observer->image(100, 100).isNull());

    // Two columns, one row, 64 x 32 pixels: cells of 32, pictures of 16 x 16.
    FakeSocket* socket = createLoggedIn(2, 1, 64, 32);
    ASSERT_NE(nullptr, socket);
    EXPECT_FALSE(m_observer->isIdle());
    EXPECT_EQ(4000, socket->port());
    const auto login = socket->sent(QOvraRecords::kLogin);
    ASSERT_EQ(1u, login.size());
    EXPECT_EQ(char(0xC0), login[0].payload.at(60));
    ASSERT_EQ(4u, socket->allSent().size());
    EXPECT_EQ((std::vector<qint32>{1}), words(socket->allSent()[1].payload));
    EXPECT_EQ((std::vector<qint32>{1 << kPanoramaCamera}), words(socket->allSent()[2].payload));
    EXPECT_EQ(45u, socket->allSent()[3].type);
    EXPECT_EQ((std::vector<qint32>{kPanoramaCamera, 1, 0, 0}), words(socket->allSent()[3].payload));
    EXPECT_EQ((std::vector<std::pair<double, double>>{{-1.0, 0.0}}), moves());

    // Frames before the wait, and of other cameras, are not taken.
    deliverFrame(socket, kPanoramaCamera);
    m_scheduler.advance(QOvraPtzPanoramaCreatorObserver::kFirstWaitMs - 1);
    deliverFrame(socket, kPanoramaCamera);
    EXPECT_EQ(1u, moves().size());
    m_scheduler.advance(1);
    deliverFrame(socket, kPanoramaCamera + 1);
    EXPECT_EQ(1u, moves().size());
    deliverFrame(socket, kPanoramaCamera);
    ASSERT_EQ(2u, moves().size());
    EXPECT_EQ(0.0, moves()[1].first);
    EXPECT_EQ(0.0, moves()[1].second);
    // While the camera moves: the pictures so far, no second one yet.
    deliverFrame(socket, kPanoramaCamera, 1);
    EXPECT_EQ(2u, moves().size());
    m_scheduler.advance(QOvraPtzPanoramaCreatorObserver::kNextWaitMs);
    deliverFrame(socket, kPanoramaCamera, 2);

    EXPECT_TRUE(m_observer->isIdle());
    EXPECT_TRUE(socket->isClosed());
    EXPECT_EQ(2u, moves().size());
    const QImage full = m_observer->image(64, 32);
    ASSERT_EQ(QSize(64, 32), full.size());
    const QRgb camera = backgroundRgb(kPanoramaCamera);
    for (QPoint covered : {QPoint(8, 12), QPoint(15, 12), QPoint(40, 12), QPoint(47, 12)})
        EXPECT_TRUE(near(camera, full.pixel(covered))) << covered.x() << " " << std::hex << full.pixel(covered)
                                                         << " " << camera;
    for (QPoint empty : {QPoint(16, 12), QPoint(31, 12), QPoint(48, 12), QPoint(8, 16)})
        EXPECT_EQ(qRgb(0, 0, 0), full.pixel(empty)) << empty.x() << "," << empty.y();
    EXPECT_EQ(QSize(100, 50), m_observer->image(100, 100).size());

    // Stored under the image name and read back by the next observer.
    EXPECT_TRUE(QFile::exists(settingsFile())) << settingsFile().toStdString();
    remake();
    const QImage again = m_observer->image(64, 32);
    ASSERT_EQ(QSize(64, 32), again.size());
    EXPECT_EQ(full.convertToFormat(QImage::Format_ARGB32), again.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(OvraPanoramaTest, TheDefaultGridVisitsEveryPosition)
{
    make({"-ptzPanoramaCreator.firstWait", "0", "-ptzPanoramaCreator.nextWait", "0"});
    FakeSocket* socket = createLoggedIn(11, 5, 2048, 512);
    ASSERT_NE(nullptr, socket);
    for (int i = 0; i < 55; ++i) {
        ASSERT_FALSE(m_observer->isIdle()) << i;
        m_scheduler.advance(0);
        deliverFrame(socket, kPanoramaCamera, i);
    }
    EXPECT_TRUE(m_observer->isIdle());
    const auto all = moves();
    ASSERT_EQ(55u, all.size());
    EXPECT_EQ(std::make_pair(-1.0, 0.0), all[0]);
    EXPECT_DOUBLE_EQ(2.0 / 11 - 1.0, all[1].first);
    EXPECT_DOUBLE_EQ(0.0, all[1].second);
    EXPECT_DOUBLE_EQ(-1.0, all[11].first);
    EXPECT_DOUBLE_EQ(-0.1, all[11].second);
    EXPECT_DOUBLE_EQ(10 * 2.0 / 11 - 1.0, all[54].first);
    EXPECT_DOUBLE_EQ(-0.4, all[54].second);
    // Pictures of 296 x 152 in cells of 186 x 102: the first covers up to
    // column 295, the second starts at 186; the last row is cut at the bottom.
    const QImage image = m_observer->image(2048, 512);
    ASSERT_EQ(QSize(2048, 512), image.size());
    const QRgb camera = backgroundRgb(kPanoramaCamera);
    EXPECT_TRUE(near(camera, image.pixel(150, 80)));
    EXPECT_TRUE(near(camera, image.pixel(2040, 80))); // the last column wraps to the right edge
    EXPECT_TRUE(near(camera, image.pixel(1000, 500)));
}

TEST_F(OvraPanoramaTest, RefusalsFailuresAndTheTimeOutEndTheCreation)
{
    enum class End { Refused, UnknownRefusal, SocketError, TimeOut };
    const End ends[] = {End::Refused, End::UnknownRefusal, End::SocketError, End::TimeOut};
    for (End end : ends) {
        SCOPED_TRACE(int(end));
        make({"-ptzPanoramaCreator.timeout", "60"});
        m_observer->create(2, 1, 64, 32);
        FakeSocket* socket = m_sockets.last(0);
        ASSERT_NE(nullptr, socket);
        socket->setState(IfMsgSocket::Connected);
        switch (end) {
        case End::Refused:
            socket->deliver(QOvraRecords::kLoginReply, loginReply(1));
            // The refusal, then the end of the creation with it.
            EXPECT_EQ(2, logLines().filter("Ptz Panorama Creation").filter("Access denied").size());
            break;
        case End::UnknownRefusal:
            socket->deliver(QOvraRecords::kLoginReply, loginReply(6));
            break;
        case End::SocketError:
            socket->setState(IfMsgSocket::Error, "Connection refused");
            EXPECT_EQ(2, logLines().filter("Ptz Panorama Creation").filter("Connection refused").size());
            break;
        case End::TimeOut:
            socket->deliver(QOvraRecords::kLoginReply, loginReply(0));
            m_scheduler.advance(60 * 1000 - 1);
            EXPECT_FALSE(m_observer->isIdle());
            m_scheduler.advance(1);
            break;
        }
        EXPECT_TRUE(m_observer->isIdle());
        EXPECT_TRUE(socket->isClosed());
        EXPECT_EQ(1, logLines().filter("Panorama creation failed").size());
        // Nothing half-made is shown or stored, and a new creation may start.
        EXPECT_TRUE(m_observer->image(64, 32).isNull());
        EXPECT_FALSE(QFile::exists(settingsFile()));
        const int sockets = m_sockets.created();
        m_observer->create(2, 1, 64, 32);
        EXPECT_EQ(sockets + 1, m_sockets.created());
        EXPECT_FALSE(m_observer->isIdle());
        TearDown();
    }
}

TEST_F(OvraPanoramaTest, OptionsThatWouldDivideByZeroFallBackToTheirDefaults)
{
    make({"-ptzPanoramaCreator.framesPerWidth", "0", "-ptzPanoramaCreator.framesPerHeight", "x",
          "-ptzPanoramaCreator.verticalSteps", "-2", "-ptzPanoramaCreator.horizontalSteps", "3"});
    // The reader the camera control uses for the step counts.
    EXPECT_EQ(11, QOvraPtzPanoramaCreatorObserver::positiveIntOption(m_app.get(), "ptzPanoramaCreator.verticalSteps", 11));
    EXPECT_EQ(3, QOvraPtzPanoramaCreatorObserver::positiveIntOption(m_app.get(), "ptzPanoramaCreator.horizontalSteps", 5));
    EXPECT_EQ(2048, QOvraPtzPanoramaCreatorObserver::positiveIntOption(m_app.get(), "ptzPanoramaCreator.cx", 2048));
    EXPECT_DOUBLE_EQ(3.5, QOvraPtzPanoramaCreatorObserver::positiveOption(m_app.get(), "ptzPanoramaCreator.framesPerHeight", 3.5));
    // GetPtzPanoramaCmd's corrections read them the same way: the defaults 7
    // and 3.5 (taken as 4) instead of a division by zero.
    EXPECT_EQ(71, QOvraPtzPanoramaCreatorObserver::halfPictureCorrection(m_app.get(), "ptzPanoramaCreator.framesPerWidth", 7));
    EXPECT_EQ(125, QOvraPtzPanoramaCreatorObserver::halfPictureCorrection(m_app.get(), "ptzPanoramaCreator.framesPerHeight", 3.5));
    // Read by each of the connection's 32 observers and ours, said once.
    EXPECT_EQ(1, logLines().filter("ptzPanoramaCreator.framesPerWidth").size());
    EXPECT_FALSE(logLines().filter("ptzPanoramaCreator.verticalSteps").isEmpty());

    // Pictures of the default size, 16 x 16 in a 64 x 32 panorama.
    FakeSocket* socket = createLoggedIn(2, 1, 64, 32);
    ASSERT_NE(nullptr, socket);
    m_scheduler.advance(QOvraPtzPanoramaCreatorObserver::kFirstWaitMs);
    deliverFrame(socket, kPanoramaCamera);
    m_scheduler.advance(QOvraPtzPanoramaCreatorObserver::kNextWaitMs);
    deliverFrame(socket, kPanoramaCamera);
    ASSERT_TRUE(m_observer->isIdle());
    const QImage image = m_observer->image(64, 32);
    EXPECT_TRUE(near(backgroundRgb(kPanoramaCamera), image.pixel(15, 12)));
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(16, 12));

    // A grid of no columns, as a caller might read it, has the default 11.
    socket = createLoggedIn(0, 1, 64, 32);
    ASSERT_NE(nullptr, socket);
    m_scheduler.advance(QOvraPtzPanoramaCreatorObserver::kFirstWaitMs);
    deliverFrame(socket, kPanoramaCamera);
    const auto all = moves();
    ASSERT_LE(2u, all.size());
    EXPECT_DOUBLE_EQ(2.0 / 11 - 1.0, all.back().first);
}

// The panorama is stored, and the settings check takes no picture larger
// than its bound back from the file at the next start: the size options are
// bounded by that same bound, with a log line, so what is made reads back.
TEST_F(OvraPanoramaTest, SizeOptionsPastTheLargestKeptPictureAreBoundedAndThePanoramaReadsBack)
{
    using Observer = QOvraPtzPanoramaCreatorObserver;
    const struct
    {
        const char* cx;
        const char* cy;
        int width;
        int height;
        const char* bounded;
    } cases[] = {
        {"4097", "8", 4096, 8, "ptzPanoramaCreator.cx"},
        {"16", "1025", 16, 1024, "ptzPanoramaCreator.cy"},
        {"1e12", "3", 4096, 3, "ptzPanoramaCreator.cx"},
        {"4096", "1024", 4096, 1024, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cx) + " x " + c.cy);
        make({"-ptzPanoramaCreator.cx", c.cx, "-ptzPanoramaCreator.cy", c.cy});
        // Read as the camera control reads them for a creation.
        const int width = Observer::panoramaWidthOption(m_app.get());
        const int height = Observer::panoramaHeightOption(m_app.get());
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        const QStringList bounded = logLines().filter("larger than");
        if (c.bounded) {
            ASSERT_EQ(1, bounded.size()) << qPrintable(logLines().join('\n'));
            EXPECT_TRUE(bounded.first().contains(c.bounded)) << qPrintable(bounded.first());
        } else {
            EXPECT_TRUE(bounded.isEmpty()) << qPrintable(bounded.join('\n'));
        }

        FakeSocket* socket = createLoggedIn(1, 1, width, height);
        ASSERT_NE(nullptr, socket);
        m_scheduler.advance(Observer::kFirstWaitMs);
        deliverFrame(socket, kPanoramaCamera);
        ASSERT_TRUE(m_observer->isIdle());

        // As the check reads the file at the next start: nothing refused.
        QFile stored(settingsFile());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(text, settingsFile());
        EXPECT_TRUE(refusals.isEmpty()) << qPrintable(refusals.isEmpty() ? QString() : refusals.first().reason);
        remake();
        EXPECT_EQ(QSize(width, height), m_observer->image(width, height).size());
        TearDown();
    }

    // A size given past the bound without the options is made no larger.
    make();
    FakeSocket* socket = createLoggedIn(1, 1, int(StoredImageCheck::MaxWidth) + 1, 4);
    ASSERT_NE(nullptr, socket);
    EXPECT_EQ(1, logLines().filter("larger than 4096 x 1024").size()) << qPrintable(logLines().join('\n'));
    m_scheduler.advance(Observer::kFirstWaitMs);
    deliverFrame(socket, kPanoramaCamera);
    ASSERT_TRUE(m_observer->isIdle());
    // Scaled into twice its width at its height: as large as it is.
    EXPECT_EQ(QSize(int(StoredImageCheck::MaxWidth), 4), m_observer->image(8192, 4).size());
}
