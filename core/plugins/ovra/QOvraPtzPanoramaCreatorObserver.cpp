/*
 * Builds one camera's PTZ panorama. create() opens a socket of its own, moves the camera to the
 * first grid cell over the server connection, and starts a capture wait and a time-out. onState
 * logs in on that socket, and onData then asks for the camera's video at one frame per second.
 * onFrame takes one picture per cell once the wait has set m_capture, blends it in at the cell's
 * offset, moves the camera on and restarts the wait. After the last cell, finish() stores the
 * image in the settings group; fail() and the time-out end through endCreation() and keep the
 * stored image.
 */
#include "QOvraPtzPanoramaCreatorObserver.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfCmdLine.h"
#include "IfFrame.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfOvraMessages.h"
#include "IfSettings.h"
#include "IfSettingsManager.h"
#include "QDecoder.h"
#include "QFramePlanes.h"
#include "QFrameResizer.h"
#include "QOvraConnection.h"
#include "QOvraLinkLimits.h"
#include "QOvraPackets.h"
#include "QOvraRecords.h"
#include "QPtzPanoramaCreator.h"
#include "StoredImageCheck.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QVariant>

#include <cmath>


namespace {

const QString kOvraPtzPanoramaCreatorObserverLogId = QStringLiteral("Ptz Panorama Creation");
// Key of the image value in each panorama's settings group; loadImage reads it and finish writes
// it.
const QString kImageKey = QStringLiteral("panorama");

// Rounds up to the next multiple of 8.
int roundUp8(int value)
{
    // Adding 7 before the integer division lifts any remainder to the next step: 292 gives 299 / 8
    // * 8 = 296, while 296 stays 296.
    return (value + 7) / 8 * 8;
}

// Releases a frame reference when it goes.
struct FrameRef
{
    IfFrame* frame = nullptr;
    ~FrameRef()
    {
        // An empty holder, as when a call fails before filling it, releases nothing; on the stack
        // in onFrame it releases each frame on every return path.
        if (frame)
            frame->decRef();
    }
};

// True the first time a bad value of an option is seen: every camera of
// every server reads the options, the log should say it once.
bool firstReport(const QString& name, const QString& value)
{
    // Static, so the set of reported keys is shared by all observers and callers in the process;
    // the mutex guards it for callers on different threads.
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    // Name and value together: the same option with another bad value is reported again, so "x=0"
    // and "x=abc" are each reported once.
    const QString key = name + QLatin1Char('=') + value;
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

// A side of the panorama: no larger than `maximum`, which a larger value
// gives. The panorama is stored, and one the settings check would not take
// back from its file at the next start must never be made.
int boundedSide(IfApp* app, const QString& name, int defaultValue, quint32 maximum)
{
    // Never below 1, since positiveOption replaces smaller or non-numeric values with the default.
    const double value = QOvraPtzPanoramaCreatorObserver::positiveOption(app, name, defaultValue);
    if (value <= double(maximum))
        return int(value);
    IfAppLog* log = app ? app->log() : nullptr;
    // Formatted with 17 significant digits, so two doubles that differ still give distinct report
    // keys.
    if (log && firstReport(name, QString::number(value, 'g', 17)))
        log->add(QStringLiteral("Option %1 is larger than %2, the largest panorama side kept; %2 is used")
                     .arg(name)
                     .arg(maximum),
                 kOvraPtzPanoramaCreatorObserverLogId, QString());
    return int(maximum);
}

// A null image when there is no settings group or no stored value; image() then returns an empty
// QImage.
QImage loadImage(IfSettings* settings)
{
    if (!settings)
        return QImage();
    return settings->value(kImageKey, QVariant()).value<QImage>();
}

} // namespace

QOvraPtzPanoramaCreatorObserver::QOvraPtzPanoramaCreatorObserver(IfApp* app, IfTaskScheduler* scheduler,
                                                                 IfMsgSocketFactory* sockets,
                                                                 const QOvraServerItem& loginItem,
                                                                 QOvraConnection* connection, int camera,
                                                                 const QString& deviceName)
    : m_app(app)
    , m_sockets(sockets)
    , m_loginItem(loginItem)
    , m_connection(connection)
    , m_camera(camera)
    , m_captureTask(scheduler)
    , m_timeoutTask(scheduler)
{
    // Stored as reciprocals: with the defaults 7 and 3.5, onFrame scales a picture to 1/7 of the
    // panorama's width and 1/3.5 of its height. positiveOption keeps both counts at least 1, so
    // the ratios lie in (0, 1].
    m_widthRatio = 1.0 / positiveOption(m_app, QStringLiteral("ptzPanoramaCreator.framesPerWidth"),
                                        kDefaultFramesPerWidth);
    m_heightRatio = 1.0 / positiveOption(m_app, QStringLiteral("ptzPanoramaCreator.framesPerHeight"),
                                         kDefaultFramesPerHeight);
    // A wait that is not a whole number or is negative keeps the constant; 0 is allowed.
    if (IfCmdLine* cmdLine = m_app ? m_app->cmdLine() : nullptr) {
        bool ok = false;
        const qint64 first = cmdLine->value(QStringLiteral("ptzPanoramaCreator.firstWait"), kFirstWaitMs).toLongLong(&ok);
        if (ok && first >= 0)
            m_firstWaitMs = first;
        const qint64 next = cmdLine->value(QStringLiteral("ptzPanoramaCreator.nextWait"), kNextWaitMs).toLongLong(&ok);
        if (ok && next >= 0)
            m_nextWaitMs = next;
    }

    // One settings file per panorama: the name may hold no dots.
    m_imageName = QStringLiteral("PtzPanorama_%1_%2").arg(deviceName).arg(m_camera);
    m_imageName.replace(QLatin1Char('.'), QLatin1Char('_'));
    // When the group cannot be opened, m_settings stays empty: the panorama is still made and
    // shown, but neither stored nor loaded. A pointer handed back on failure is still released.
    if (IfSettingsManager* manager = m_app ? m_app->settingsManager() : nullptr) {
        IfSettings* settings = nullptr;
        if (manager->openGlobal(m_imageName, &settings) && settings)
            m_settings.adopt(settings);
        else if (settings)
            settings->decRef();
    }
    // A panorama stored by an earlier run is shown at once, before any creation.
    m_image = loadImage(m_settings.get());
}

QOvraPtzPanoramaCreatorObserver::~QOvraPtzPanoramaCreatorObserver()
{
    m_settings.reset();
    m_captureTask.stop();
    m_timeoutTask.stop();
    closeSocket();
    m_creator.reset();
    m_decoder.reset();
    m_resizer.reset();
}

double QOvraPtzPanoramaCreatorObserver::positiveOption(IfApp* app, const QString& name, double defaultValue)
{
    IfCmdLine* cmdLine = app ? app->cmdLine() : nullptr;
    if (!cmdLine)
        return defaultValue;
    bool ok = false;
    const QVariant raw = cmdLine->value(name, defaultValue);
    const double value = raw.toDouble(&ok);
    // NaN, infinities and values below 1 are refused: "0.5", "inf" and "abc" all give
    // defaultValue.
    if (ok && std::isfinite(value) && value >= 1.0)
        return value;
    IfAppLog* log = app->log();
    // Keyed by the raw text, so each distinct bad spelling is logged once.
    if (log && firstReport(name, raw.toString()))
        log->add(QStringLiteral("Option %1 is not a number of at least 1; %2 is used")
                     .arg(name, QString::number(defaultValue)),
                 kOvraPtzPanoramaCreatorObserverLogId, QString());
    return defaultValue;
}

int QOvraPtzPanoramaCreatorObserver::positiveIntOption(IfApp* app, const QString& name, int defaultValue)
{
    const double value = positiveOption(app, name, defaultValue);
    // Values above INT_MAX fall back to the default instead of being clamped; others are
    // truncated, so "2.9" gives 2.
    return value > double(INT_MAX) ? defaultValue : int(value);
}

int QOvraPtzPanoramaCreatorObserver::panoramaWidthOption(IfApp* app)
{
    return boundedSide(app, QStringLiteral("ptzPanoramaCreator.cx"), kDefaultWidth, StoredImageCheck::MaxWidth);
}

int QOvraPtzPanoramaCreatorObserver::panoramaHeightOption(IfApp* app)
{
    return boundedSide(app, QStringLiteral("ptzPanoramaCreator.cy"), kDefaultHeight, StoredImageCheck::MaxHeight);
}

int QOvraPtzPanoramaCreatorObserver::halfPictureCorrection(IfApp* app, const QString& name, double defaultValue)
{
    // At least 1 and finite, so the quotient is a number from 0 to 500.
    const double pictures = std::round(positiveOption(app, name, defaultValue));
    // With 7 pictures, 0.5 / 7 * 1000 = 71.4, truncated to 71; a value of 6.6 rounds to 7 first; 1
    // picture gives 500.
    return int(0.5 / pictures * 1000.0);
}

// ---- Creation

void QOvraPtzPanoramaCreatorObserver::create(int columns, int rows, int width, int height)
{
    // A creation already running ignores the request; isIdle tells the caller whether one is
    // running.
    if (!m_idle)
        return;
    // The grid and the size divide the panorama: below 1 they take their defaults.
    if (columns < 1 || rows < 1 || width < 1 || height < 1) {
        addLog(QStringLiteral("Panorama grid %1 x %2 of %3 x %4 pixels is not usable; defaults are used")
                   .arg(columns).arg(rows).arg(width).arg(height));
        // Only the values below 1 are replaced: 0 columns with 4 rows gives an 11 x 4 grid.
        columns = columns < 1 ? kDefaultColumns : columns;
        rows = rows < 1 ? kDefaultRows : rows;
        width = width < 1 ? kDefaultWidth : width;
        height = height < 1 ? kDefaultHeight : height;
    }
    // Stored, a larger panorama would be refused at the next start.
    if (quint32(width) > StoredImageCheck::MaxWidth || quint32(height) > StoredImageCheck::MaxHeight) {
        addLog(QStringLiteral("Panorama of %1 x %2 pixels is larger than %3 x %4, the largest kept; it is made that "
                              "large at most")
                   .arg(width)
                   .arg(height)
                   .arg(StoredImageCheck::MaxWidth)
                   .arg(StoredImageCheck::MaxHeight));
        // Each side is clamped on its own, so the aspect ratio may change.
        width = int(qMin(quint32(width), StoredImageCheck::MaxWidth));
        height = int(qMin(quint32(height), StoredImageCheck::MaxHeight));
    }

    IfMsgSocket* socket = nullptr;
    // If no socket is made, the creation still goes on with m_socket empty; no picture can then
    // arrive, and the time-out ends it.
    if (m_sockets && m_sockets->create(0, this, &socket, false) && socket) {
        m_socket.adopt(socket);
        // A record stalled in the middle ends the creation as a socket error.
        QOvraLinkLimits::guard(socket, QOvraLinkLimits::stallTimeoutMs(m_app));
        m_socket->connect(m_loginItem.address.toLocal8Bit().constData(), quint16(m_loginItem.port));
    }

    m_idle = false;
    m_width = width;
    m_height = height;
    m_cellWidth = width / columns;
    // Cells are rounded down to even sizes: 2048 / 11 = 186 stays 186, while 1000 / 3 = 333
    // becomes 332. The remainder leaves a margin at the right or bottom.
    m_cellWidth -= m_cellWidth % 2;
    m_cellHeight = height / rows;
    m_cellHeight -= m_cellHeight % 2;
    m_column = 0;
    m_row = 0;
    m_columns = columns;
    m_rows = rows;
    // Pan spans 2.0 split over the columns and tilt spans 0.5 split over the rows; 11 columns give
    // 2 / 11 ≈ 0.18 per column.
    m_panStep = 2.0 / columns;
    m_tiltStep = 0.5 / rows;
    m_capture = false;

    // Made anew for each creation and released by finish and endCreation, so an idle observer
    // holds no creator, decoder or resizer.
    m_creator = std::make_unique<QPtzPanoramaCreator>(width, height);
    m_pixels = QByteArray(m_creator->bufferSize(), '\0');
    m_decoder = std::make_unique<QDecoder>(m_app ? m_app->frameAllocator() : nullptr);
    m_resizer = std::make_unique<QFrameResizer>();

    // Pan -1.0, tilt 0.0 is cell (0, 0), the same place moveTo(0, 0) gives.
    if (m_connection)
        m_connection->movePanorama(m_camera, -1.0, 0.0);
    m_captureTask.setMethod(this, &QOvraPtzPanoramaCreatorObserver::setCapture);
    // m_capture stays false until this wait ends, so onFrame drops the frames sent while the
    // camera still moves.
    m_captureTask.start(m_firstWaitMs);

    // A camera that never sends a picture must not keep PTZ blocked for good.
    int timeoutSeconds = kDefaultTimeoutSeconds;
    if (IfCmdLine* cmdLine = m_app ? m_app->cmdLine() : nullptr) {
        bool ok = false;
        const int value = cmdLine->value(timeoutOptionName(), kDefaultTimeoutSeconds).toInt(&ok);
        if (ok && value > 0)
            timeoutSeconds = value;
    }
    m_timeoutTask.setMethod(this, &QOvraPtzPanoramaCreatorObserver::onTimeout);
    // Multiplied as qint64 so a large option does not overflow int: 3000000 seconds are 3000000000
    // ms.
    m_timeoutTask.start(qint64(timeoutSeconds) * 1000);
}

bool QOvraPtzPanoramaCreatorObserver::isIdle()
{
    return m_idle;
}

QImage QOvraPtzPanoramaCreatorObserver::image(int width, int height)
{
    if (m_image.isNull())
        return QImage();
    // Fast scaling within the requested box that keeps the aspect ratio: the default 2048 x 512
    // panorama asked for at 400 x 400 comes back 400 x 100.
    return m_image.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QString QOvraPtzPanoramaCreatorObserver::timeoutOptionName() const
{
    return QStringLiteral("ptzPanoramaCreator.timeout");
}

void QOvraPtzPanoramaCreatorObserver::setCapture()
{
    m_capture = true;
}

void QOvraPtzPanoramaCreatorObserver::moveTo(int column, int row)
{
    // Pan runs upward from -1.0 at column 0 and tilt downward from 0. With an 11 x 5 grid, cell
    // (10, 4) is pan 10 * 0.1818 - 1 ≈ 0.82 and tilt -0.4.
    if (m_connection)
        m_connection->movePanorama(m_camera, column * m_panStep - 1.0, -(row * m_tiltStep));
}

void QOvraPtzPanoramaCreatorObserver::showPictures()
{
    // Renders the blend so far into m_pixels, which the image reads as rows of m_width 32-bit ARGB
    // pixels.
    m_creator->render(reinterpret_cast<uchar*>(m_pixels.data()), m_pixels.size());
    // The image owns a copy, so that a later creation may reuse the buffer.
    m_image = QImage(reinterpret_cast<const uchar*>(m_pixels.constData()), m_width, m_height, m_width * 4,
                     QImage::Format_ARGB32)
                  .copy();
}

void QOvraPtzPanoramaCreatorObserver::finish()
{
    // Marked idle before the socket closes, so onFrame and fail ignore any frame or failure
    // reached during the close.
    m_idle = true;
    m_capture = false;
    m_captureTask.stop();
    m_timeoutTask.stop();
    closeSocket();
    // This final render includes the last cell, which onFrame added after its own render.
    showPictures();
    if (m_settings) {
        m_settings->setValue(kImageKey, m_image);
        // Reopened so that the group writes what it holds.
        m_settings.reset();
        if (IfSettingsManager* manager = m_app ? m_app->settingsManager() : nullptr) {
            IfSettings* settings = nullptr;
            if (manager->openGlobal(m_imageName, &settings) && settings)
                m_settings.adopt(settings);
            else if (settings)
                settings->decRef();
        }
    }
    m_creator.reset();
    m_decoder.reset();
    m_resizer.reset();
}

void QOvraPtzPanoramaCreatorObserver::fail(const QString& reason)
{
    // Any later failure, such as one after the time-out, finds the observer idle and does nothing,
    // so a creation is logged as failed once.
    if (m_idle)
        return;
    addLog(QStringLiteral("Panorama creation failed: %1").arg(reason));
    endCreation();
    // The pictures taken so far are no panorama: the stored one stays.
    m_image = loadImage(m_settings.get());
}

void QOvraPtzPanoramaCreatorObserver::onTimeout()
{
    fail(QStringLiteral("time-out"));
}

void QOvraPtzPanoramaCreatorObserver::endCreation()
{
    // The same teardown as finish, without rendering or storing the image.
    m_idle = true;
    m_capture = false;
    m_captureTask.stop();
    m_timeoutTask.stop();
    closeSocket();
    m_creator.reset();
    m_decoder.reset();
    m_resizer.reset();
}

void QOvraPtzPanoramaCreatorObserver::closeSocket()
{
    if (!m_socket)
        return;
    // Moved out first: while close runs, m_socket is already empty, so any callback reached during
    // the close neither sends nor closes again. The socket is released when this local goes.
    QIfPtr<IfMsgSocket> socket = std::move(m_socket);
    socket->close();
}

void QOvraPtzPanoramaCreatorObserver::addLog(const QString& text)
{
    if (IfAppLog* log = m_app ? m_app->log() : nullptr)
        log->add(text, kOvraPtzPanoramaCreatorObserverLogId, m_loginItem.address);
}

// ---- Connection

void QOvraPtzPanoramaCreatorObserver::onState(int socketId, int state)
{
    Q_UNUSED(socketId)
    if (state == IfMsgSocket::Connected) {
        // The socket may already be closed. The stream flag asks for a connection that carries one
        // camera's video.
        if (m_socket) {
            const QByteArray record =
                QOvraRecords::loginRecord(m_loginItem.login, m_loginItem.password, QOvraRecords::kLoginStream);
            m_socket->send(QOvraRecords::kLogin, record.constData(), quint32(record.size()));
        }
    } else if (state == IfMsgSocket::Error) {
        const char* error = m_socket ? m_socket->errorText() : nullptr;
        // The length counts the terminating zero byte as well.
        const QString text = error ? QOvraPackets::decodeServerText(error, int(qstrlen(error)) + 1) : QString();
        addLog(text);
        closeSocket();
        fail(text);
    }
}

void QOvraPtzPanoramaCreatorObserver::onData(int socketId, quint32 type, const void* data, quint32 length)
{
    Q_UNUSED(socketId)
    if (!data)
        length = 0;
    if (type == QOvraRecords::kLoginReply) {
        qint32 result = 0;
        if (!QOvraRecords::readLoginResult(data, length, &result)) {
            // Too short to be a reply: a failed login.
            addLog(QOvraRecords::invalidLoginReplyText());
            fail(QOvraRecords::invalidLoginReplyText());
            return;
        }
        if (result == 0) {
            if (!m_socket)
                return;
            // Turns video on, sets the camera's bit in the mask (camera 3 gives 8) and asks for
            // one frame per second.
            const QByteArray on = QOvraRecords::u32Record(1);
            const QByteArray mask = QOvraRecords::u32Record(1u << m_camera);
            const QByteArray rate = QOvraRecords::frameRateRecord(m_camera, 1);
            m_socket->send(QOvraRecords::kVideoOn, on.constData(), quint32(on.size()));
            m_socket->send(QOvraRecords::kCameraMask, mask.constData(), quint32(mask.size()));
            m_socket->send(QOvraRecords::kFrameRate, rate.constData(), quint32(rate.size()));
            return;
        }
        const QString text = QOvraRecords::loginResultText(result);
        addLog(text.isNull() ? QString() : text);
        // Refused, the creation would never see a picture.
        fail(text.isNull() ? QStringLiteral("login refused (%1)").arg(result) : text);
    } else if (type == QOvraRecords::kVideoFrame) {
        onFrame(static_cast<const uchar*>(data), length);
    }
}

void QOvraPtzPanoramaCreatorObserver::onFrame(const uchar* data, quint32 length)
{
    using namespace QOvraPackets;
    int channel = -1;
    // Frames are used only while a creation runs and its wait has ended, and only from this
    // camera.
    if (m_idle || !m_capture || !QOvraRecords::checkVideoFrameRecord(data, length, &channel) || channel != m_camera
        || !m_app)
        return;
    if (refuseOversizedVideo(data, m_app, kOvraPtzPanoramaCreatorObserverLogId, m_loginItem.address))
        return;

    FrameRef coded;
    if (!parseVideoPacket(data, data + kVideoHeaderSize, int(length - quint32(kVideoHeaderSize)),
                          m_app->frameAllocator(), &coded.frame))
        return;

    // Rendered before this picture is added, so while the creation runs m_image shows the cells
    // taken before it.
    showPictures();

    // The picture's size follows the ratios: 2048 / 7 gives 292, rounded up to 296, and 512 / 3.5
    // gives 146, rounded up to 152.
    const int pictureWidth = roundUp8(int(m_width * m_widthRatio));
    const int pictureHeight = roundUp8(int(m_height * m_heightRatio));
    FrameRef decoded;
    FrameRef scaled;
    QFramePlanes planes;
    if (m_decoder->process(coded.frame, &decoded.frame) && decoded.frame
        && m_resizer->scaleFrame(decoded.frame, m_app->frameAllocator(), &scaled.frame, pictureWidth, pictureHeight)
        && scaled.frame && planes.assign(scaled.frame)) {
        // Placed at the cell's top-left corner; with the defaults a 296 x 152 picture is larger
        // than a 186 x 102 cell and overlaps its neighbours.
        m_creator->add(planes.plane(0), planes.plane(1), planes.plane(2), planes.stride(0), planes.stride(1),
                       planes.height(), m_column * m_cellWidth, m_row * m_cellHeight);
    }

    // The grid advances even when decoding or scaling failed, so a bad frame leaves its cell empty
    // instead of stalling the creation.
    ++m_column;
    m_capture = false;
    // Row-major order: after column 10 of 11, the next cell is column 0 of the next row, and the
    // 55th picture of an 11 x 5 grid calls finish.
    if (m_column >= m_columns) {
        ++m_row;
        m_column = 0;
    }
    if (m_row < m_rows) {
        moveTo(m_column, m_row);
        m_captureTask.setMethod(this, &QOvraPtzPanoramaCreatorObserver::setCapture);
        m_captureTask.start(m_nextWaitMs);
    } else {
        finish();
    }
}
