#pragma once

#include "TestAppFolder.h"

#include <QString>

#include <functional>
#include <memory>

class KovHostWindow;
class QAxClassRegistry;

// The control as the host program gets it: a fresh application folder, the
// control registered in that folder's class list, and a host window that made
// the control from it. error() says what failed, empty when all went well.
class TestHostedControl
{
public:
    // `prepare` may write into the folder's home before the control starts.
    explicit TestHostedControl(const std::function<void(const TestAppFolder&)>& prepare = {});
    ~TestHostedControl();

    QString error() const { return m_error; }
    TestAppFolder& folder() { return m_folder; }
    KovHostWindow& window() { return *m_window; }

private:
    // The application object comes before anything else is made.
    bool m_app;
    TestAppFolder m_folder;
    std::unique_ptr<QAxClassRegistry> m_registry;
    std::unique_ptr<KovHostWindow> m_window;
    QString m_error;

    Q_DISABLE_COPY(TestHostedControl)
};
