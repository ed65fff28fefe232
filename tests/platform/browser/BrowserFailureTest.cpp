// The control without its engine: the surface the view calls by name is all
// there, every call does nothing, the location reads empty, and one log line
// says why. Run both with the root check simulated and, as root, for real in
// a child process whose environment lacks the sandbox setting.
#include "BrowserChild.h"
#include "BrowserControl.h"
#include "BrowserEngineGate.h"
#include "TestPrinters.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The commands that take no arguments, as signatures; each is cut at its parenthesis to get the
// name for invokeMethod.
const char* const kCalls[] = {"GoBack()", "GoForward()", "Stop()", "GoHome()", "Refresh()"};

} // namespace

TEST(BrowserFailure, TheSurfaceIsCallableByItsNames)
{
    // Checked through the meta-object, since the view finds these members by name at run time;
    // each must exist and be public.
    const QMetaObject& meta = BrowserControl::staticMetaObject;
    for (const char* signature : {"Navigate(QString)", "GoBack()", "GoForward()", "Stop()", "GoHome()", "Refresh()",
                                  "LocationURL()", "LocationName()"}) {
        const int index = meta.indexOfMethod(signature);
        ASSERT_GE(index, 0) << signature;
        EXPECT_EQ(meta.method(index).access(), QMetaMethod::Public) << signature;
    }
    EXPECT_EQ(meta.method(meta.indexOfMethod("LocationURL()")).returnType(), QMetaType::QString);
    EXPECT_EQ(meta.method(meta.indexOfMethod("LocationName()")).returnType(), QMetaType::QString);
    // normalizedSignature turns the written forms into the ones the meta-object stores, so "const
    // QString&" becomes "QString".
    EXPECT_GE(meta.indexOfSignal(QMetaObject::normalizedSignature("CommandStateChange(int, bool)")), 0);
    EXPECT_GE(meta.indexOfSignal(QMetaObject::normalizedSignature("NavigateComplete(const QString&)")), 0);
}

TEST(BrowserFailure, WithoutTheEngineCallsDoNothingAndTheLocationReadsEmpty)
{
    QStringList log;
    // The gate is told the process runs as root with the sandbox variable empty, so it refuses and
    // the control is built without a web view.
    BrowserControl control(BrowserEngineGate(true, QByteArray()), nullptr,
                           [&log](const QString& line) { log << line; });
    EXPECT_FALSE(control.hasEngine());
    EXPECT_EQ(control.findChild<QWebEngineView*>(), nullptr);
    // Exactly one log line, giving the reason and the setting that would allow the engine to
    // start.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains("root")) << qPrintable(log.first());
    EXPECT_TRUE(log.first().contains("QTWEBENGINE_DISABLE_SANDBOX=1")) << qPrintable(log.first());

    // The spies are attached only after construction, so they see just what the calls below cause.
    QSignalSpy states(&control, &BrowserControl::CommandStateChange);
    QSignalSpy complete(&control, &BrowserControl::NavigateComplete);
    QSignalSpy refused(&control, &BrowserControl::navigationRefused);
    control.resize(300, 200);
    control.show();

    // A normal address, a refused one and an empty one; without an engine not even the refusal is
    // signalled.
    for (const QString& address : {QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("javascript:alert(1)"),
                                   QString()}) {
        // invokeMethod returns true when the member exists and was called, so a true result proves
        // the call was accepted by name.
        EXPECT_TRUE(QMetaObject::invokeMethod(&control, "Navigate", Q_ARG(QString, address)));
    }
    for (const char* call : kCalls) {
        const QByteArray name = QByteArray(call).left(QByteArray(call).indexOf('('));
        EXPECT_TRUE(QMetaObject::invokeMethod(&control, name.constData())) << call;
    }
    QString url = "unset";
    QString name = "unset";
    EXPECT_TRUE(QMetaObject::invokeMethod(&control, "LocationURL", Q_RETURN_ARG(QString, url)));
    EXPECT_TRUE(QMetaObject::invokeMethod(&control, "LocationName", Q_RETURN_ARG(QString, name)));
    EXPECT_TRUE(url.isEmpty());
    EXPECT_TRUE(name.isEmpty());

    // Lets any queued signal arrive before the spies are checked to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(complete.isEmpty());
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(log.size(), 1);
}

TEST(BrowserFailure, AsRootWithoutTheSandboxSettingTheProcessLivesWithoutAnEngine)
{
    // Only a root process meets the gate's condition for real.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the variable from the child's environment makes the gate refuse even if the test
    // runner has it set.
    environment.remove(QString::fromLatin1(BrowserEngineGate::sandboxVariableName()));
    QProcess child;
    child.setProcessEnvironment(environment);
    // The test binary starts itself with the child argument, which takes the BrowserChild path
    // instead of running tests.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(BrowserChild::argument())});
    ASSERT_TRUE(child.waitForFinished(60000)) << qPrintable(child.errorString());
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(QString::fromUtf8(child.readAllStandardError()));

    // SkipEmptyParts drops blank lines only, so "url: " with an empty location stays a line of its
    // own.
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    const QStringList logLines = lines.filter(QRegularExpression("^log: "));
    ASSERT_EQ(logLines.size(), 1) << qPrintable(output);
    EXPECT_TRUE(logLines.first().contains("QTWEBENGINE_DISABLE_SANDBOX=1")) << qPrintable(output);
    EXPECT_TRUE(lines.contains("engine: 0")) << qPrintable(output);
    EXPECT_TRUE(lines.contains("url: ")) << qPrintable(output);
    EXPECT_TRUE(lines.contains("name: ")) << qPrintable(output);
}
