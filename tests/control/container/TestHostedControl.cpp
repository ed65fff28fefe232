/*
 * Sets up the hosted control in a fixed order: the application object first, then the fresh
 * folder, the caller's preparation, registration in the folder's classes.ini, and creation by a
 * host window.
 */
#include "TestHostedControl.h"

#include "KovHostWindow.h"

#include "QAxApplication.h"
#include "QAxClassRegistry.h"

TestHostedControl::TestHostedControl(const std::function<void(const TestAppFolder&)>& prepare)
    : m_app(QAxApplication::ensure() != nullptr)
{
    // Any failure stops the setup here and leaves its text in m_error.
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("the application folder could not be made");
        return;
    }
    if (prepare)
        prepare(m_folder);
    m_registry = std::make_unique<QAxClassRegistry>(m_folder.file(QStringLiteral("classes.ini")));
    if (!m_registry->registerServer(m_folder.control())) {
        m_error = m_registry->errorString();
        return;
    }
    m_window = std::make_unique<KovHostWindow>();
    if (!m_window->createControl(*m_registry))
        m_error = m_window->errorString();
}

TestHostedControl::~TestHostedControl() = default;
