/*
 * Holds one window's current view and context for the window manager. A view change is reported by
 * its own signal and then through the manager.
 */
#include "QWindowState.h"

#include <QMetaObject>

QWindowState::QWindowState(QObject* manager, const QString& windowName)
    : m_windowName(windowName)
    , m_manager(manager)
{
}

QWindowState::~QWindowState() = default;

QString QWindowState::view()
{
    return m_view;
}

QVariantHash* QWindowState::context()
{
    return &m_context;
}

void QWindowState::setContext(const QVariantHash& context)
{
    m_context = context;
}

void QWindowState::clearView()
{
    m_view.clear();
}

void QWindowState::setView(const QString& view)
{
    if (view == m_view)
        return;
    m_view = view;
    emit currentViewChanged(view);
    if (m_manager) {
        // This calls by name, synchronously. The manager needs a currentViewChanged taking the
        // window name and the view.
        QMetaObject::invokeMethod(m_manager, "currentViewChanged", Qt::DirectConnection, Q_ARG(QString, m_windowName),
                                  Q_ARG(QString, view));
    }
}
