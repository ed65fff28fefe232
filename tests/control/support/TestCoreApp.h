#pragma once

#include <QLibrary>
#include <QStringList>
#include <QTemporaryDir>

class IfApp;
class IfCoreDll;

// The real core for control tests, loaded the way the control loads it: a
// fresh application folder holding copies of the built libraries, core
// loaded from it by absolute path and started with the given arguments
// (core's own options, "-name value"). Stopped and unloaded when it goes.
class TestCoreApp
{
    Q_DISABLE_COPY(TestCoreApp)

public:
    explicit TestCoreApp(const QStringList& arguments = QStringList());
    ~TestCoreApp();

    // Null when loading or starting failed; error() says why.
    IfApp* app() const { return m_app; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    // Stops core now; app() is null afterwards.
    void stop();

private:
    QTemporaryDir m_dir;
    QLibrary m_library;
    IfCoreDll* m_dll = nullptr;
    IfApp* m_app = nullptr;
    QString m_error;
};
