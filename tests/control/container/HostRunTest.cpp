// The host program run from a fresh application folder: it registers the
// control beside itself, shows it, runs the calls it is given, and saves a
// picture of its window before it closes.
#include "NestedSettingsValue.h"
#include "OvraSimPicture.h"
#include "OvraSimServer.h"
#include "SettingsTestFile.h"
#include "SimCameraColour.h"
#include "TestAppFolder.h"
#include "TestPixels.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

struct HostRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The host's window loads Mesa's OpenGL driver, which is unloaded at exit.
// In a sanitizer build the leak check at the host's exit then either crashes
// in its own tracer ("Tracer caught signal 11") or reports allocations of
// unknown modules, so the host runs with its address and undefined-behaviour
// checks only; the control's leaks are checked by its own tests.
HostRun runHost(const TestAppFolder& folder, const QStringList& arguments, int waitMs = 60000,
                const QProcessEnvironment& more = QProcessEnvironment())
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(more);
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options.isEmpty() ? QStringLiteral("detect_leaks=0") : options + ":detect_leaks=0");
    host.setProcessEnvironment(environment);
    host.setProgram(folder.file("kov-host"));
    host.setArguments(arguments);
    host.setWorkingDirectory(folder.path());
    host.start();
    HostRun run;
    if (!host.waitForFinished(waitMs)) {
        host.kill();
        host.waitForFinished();
    }
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.out = QString::fromLocal8Bit(host.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(host.readAllStandardError());
    return run;
}

TEST(HostRunTest, ShowsTheControlRunsCallsAndSavesItsWindow)
{
    TestAppFolder folder(true, {"kov-host"});
    ASSERT_TRUE(folder.isValid());
    const QString shot = folder.file("shot.png");
    const HostRun run = runHost(folder, {"--seconds", "2", "--screenshot", shot, "--call",
                                         "app.log.write \"from the host\" calls"});
    ASSERT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();

    EXPECT_TRUE(run.out.contains("registered " + folder.control())) << run.out.toStdString();
    EXPECT_TRUE(QFile::exists(folder.file("kovclasses.ini")));
    EXPECT_TRUE(run.out.contains("kov-host: app.log.write -> done")) << run.out.toStdString();

    const QRegularExpressionMatch saved =
        QRegularExpression("screenshot (\\d+)x(\\d+) saved to (.*)\n").match(run.out);
    ASSERT_TRUE(saved.hasMatch()) << run.out.toStdString();
    EXPECT_EQ(shot, saved.captured(3));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QSize(1280, 800), image.size());
    EXPECT_EQ(QSize(saved.captured(1).toInt(), saved.captured(2).toInt()), image.size());

    bool found = false;
    for (const QString& line : folder.coreLogLines()) {
        TestLogLine parsed;
        found = found || (parseLogLine(line, &parsed) && parsed.text == "from the host" && parsed.id == "calls"
                          && parsed.address == "Kov");
    }
    EXPECT_TRUE(found) << folder.coreLogLines().join('\n').toStdString();
    // Core went down with the window.
    EXPECT_EQ(1, folder.coreLogLines().filter("Core app stopped").size());
}

TEST(HostRunTest, TakesNoPasswordFromTheCommandLine)
{
    TestAppFolder folder(true, {"kov-host"});
    ASSERT_TRUE(folder.isValid());
    const HostRun run = runHost(folder, {"--seconds", "0", "--call", "app.admin.setPassword s3cret", "--call",
                                         "app.admin.logIn s3cret"});
    EXPECT_EQ(3, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(2, run.err.count("passwords are never taken from the command line")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("s3cret"));
    EXPECT_FALSE(run.out.contains("s3cret"));
    EXPECT_TRUE(folder.coreLogLines().filter("s3cret").isEmpty());
}

TEST(HostRunTest, RefusesUnknownOptionsAndStartsNothing)
{
    TestAppFolder folder(true, {"kov-host"});
    ASSERT_TRUE(folder.isValid());
    const HostRun run = runHost(folder, {"--second", "2"});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_TRUE(run.err.contains("unknown option --second")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file("kovclasses.ini")));
}

// How many pixels of the picture lie within `tolerance` of the colour in
// every channel.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            count += near(qRed(line[x]), colour.red()) && near(qGreen(line[x]), colour.green())
                && near(qBlue(line[x]), colour.blue());
    }
    return count;
}

TEST(HostRunTest, CallsLeftWhenTheWindowClosesDuringAConnectGiveStatus4)
{
    // The profile's management server takes the connection and never
    // answers the login: the connect goes on for longer than the window
    // stays (the client gives the answer 30 s), however fast the machine.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TestAppFolder folder(true, {"kov-host"});
    ASSERT_TRUE(folder.isValid());

    const QString shot = folder.file("shot.png");
    const HostRun run = runHost(folder,
                                {"--seconds", "3", "--screenshot", shot, "--call",
                                 QString("app.connection.connect \"\" \"\" 127.0.0.1 %1 \"\" \"\"").arg(silent.serverPort()),
                                 "--call", "app.log.write \"after the connect\""},
                                240000);
    // The window closed while the connection was still being made: the call
    // that waited for it never ran, and says so.
    EXPECT_EQ(4, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("kov-host: app.connection.connect -> true")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("the window closed before 1 of the calls could run")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("holds no control")) << run.err.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The window was drawn: the connection screen on the window's colour.
    EXPECT_LT(pixelsNear(image, Qt::black, 8), image.width() * image.height() / 2);
    saveTestImageOnFailure(image, "connect-left-running");

    const HostRun help = runHost(folder, {"--help"});
    EXPECT_EQ(0, help.exitCode);
    for (const char* line : {"Exit status", "  3  a call failed", "  4  the window closed before every call could run"})
        EXPECT_TRUE(help.out.contains(line)) << line << "\n" << help.out.toStdString();
}

TEST(HostRunTest, CallsAfterAConnectWaitForItAndTheWindowShowsTheLayoutsCameras)
{
    // The main job's run: the simulated server with four cameras, core's
    // server list of the local profile, the profile kept in the address book,
    // then a layout made and shown by calls that only work once the
    // connection stands.
    ovrasim::OvraSimServer sim(ovrasim::OvraSimConfig::standard(4));
    sim.start();
    TestAppFolder folder(true, {"kov-host"});
    ASSERT_TRUE(folder.isValid());
    const QString profile = folder.home() + "/KOV/core/global/default";
    ASSERT_TRUE(QDir().mkpath(profile));
    QFile list(profile + "/OvraConnectionManager.ini");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QString("[OvraConnectionManager]\nservers=1\n\n[OvraConnectionManager.server0]\n"
                       "address=127.0.0.1\nport=%1\nlogin=\npassword=\n")
                   .arg(sim.port())
                   .toLatin1());
    list.close();

    const QString shot = folder.file("shot.png");
    const HostRun run = runHost(
        folder, {"--seconds", "8", "--screenshot", shot, "--call",
                 "app.connection.keepLocalProfile default \"Simulated recording server\"", "--call",
                 "app.connection.connect \"\" \"\" \"\" 0 \"\" \"\"",
                 "--call", "app.layouts.addLayout lobby layout.grid2x2c4 Lobby 5 layoutGroup.root", "--call",
                 "app.actions.invokeAction layout.lobby"});
    sim.stop();
    ASSERT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("kov-host: app.layouts.addLayout -> layout.lobby")) << run.out.toStdString();

    // The start screen's tile after a Disconnect: the profile in the
    // control's address book, its password in the stored (protected) form.
    QSettings local(folder.home() + "/KOV/gui/kov.ini", QSettings::IniFormat);
    const QVariantList book = local.value("connectionAddressBook/addressList").toList();
    ASSERT_EQ(1, book.size()) << qPrintable(local.fileName());
    const QVariantHash stored = book.first().toHash();
    EXPECT_EQ("default", stored.value("id").toString());
    EXPECT_TRUE(stored.value("local").toBool());
    EXPECT_EQ("Simulated recording server", stored.value("description").toString());
    EXPECT_EQ(QVariant::ByteArray, stored.value("password").type());

    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // Each camera fills about a quarter of the grid in its own colour; a
    // grab that leaves the OpenGL cells out shows none of them.
    for (int camera = 0; camera < 4; ++camera) {
        const int pixels = pixelsNear(image, studioRgb(ovrasim::OvraSimPicture::background(camera)), 8);
        EXPECT_GE(pixels, 50000) << "camera " << camera;
    }
    saveTestImageOnFailure(image, "window");
}

} // namespace

// Qt reads qt.conf beside the program and, under a KDE session, the
// platform theme's kdeglobals as the application object is made, before
// the control exists: the host checks them first. A damaged value there is
// taken out, said on the error output (there is no log yet), and the host
// starts and closes.
TEST(HostRunTest, QtsOwnFilesReadAsTheApplicationStartsAreCheckedBeforeIt)
{
    TestAppFolder folder(true, {"kov-host"});
    ASSERT_TRUE(folder.isValid());
    const QByteArray deep = nestedSettingsValue(40000);
    const QString config = folder.file("config");
    ASSERT_TRUE(QDir().mkpath(config));
    const struct
    {
        QString file;
        QByteArray sound;
        const char* refused;
    } files[] = {
        // With a Platforms section and no Paths, Qt keeps its own paths.
        {folder.file("qt.conf"), "[Platforms]\nWindowsArguments=fontengine=freetype\n", "[Platforms] broken"},
        {config + "/kdeglobals", "[General]\nColorScheme=Breeze\n\n[KDE]\nSingleClick=false\n", "[KDE] broken"},
    };
    for (const auto& f : files)
        ASSERT_TRUE(writeSettingsTestFile(f.file, f.sound + "broken=" + deep + "\n"));
    QProcessEnvironment kde;
    kde.insert("XDG_CONFIG_HOME", config);
    kde.insert("XDG_CURRENT_DESKTOP", "KDE");
    kde.insert("KDE_SESSION_VERSION", "5");

    const HostRun run = runHost(folder, {"--seconds", "1"}, 60000, kde);
    ASSERT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    for (const auto& f : files) {
        SCOPED_TRACE(f.file.toStdString());
        EXPECT_TRUE(run.err.contains(QRegularExpression("Settings file " + QRegularExpression::escape(f.file)
                                                        + ": the value of " + QRegularExpression::escape(f.refused)
                                                        + " is refused")))
            << run.err.toStdString();
        EXPECT_EQ(f.sound, settingsTestFileBytes(f.file));
    }
}
