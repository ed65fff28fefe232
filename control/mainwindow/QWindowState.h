#pragma once

#include "WindowStateInterface.h"

#include <QObject>
#include <QString>
#include <QVariantHash>

// What one window shows now (its view, a layout) and the window's context.
// Made and kept by the window manager for a window name; it outlives the
// window's registration. Reachable from the ActiveX container.
class QWindowState : public QObject, public WindowStateInterface
{
    Q_OBJECT
    Q_INTERFACES(WindowStateInterface)
    Q_PROPERTY(QString view READ view WRITE setView)
    Q_DISABLE_COPY(QWindowState)

public:
    // The manager is told of every new view; it is not owned.
    QWindowState(QObject* manager, const QString& windowName);
    ~QWindowState() override;

    QString view() override;
    QVariantHash* context() override;
    // Replaces the context as a whole.
    void setContext(const QVariantHash& context);
    // Forgets the view without a signal (the server went away).
    void clearView();

    QString windowName() const { return m_windowName; }

signals:
    void currentViewChanged(QString view);

public slots:
    // A new view is announced here, then by the manager's
    // currentViewChanged(window, view); the same view again changes nothing.
    void setView(const QString& view) override;

private:
    QString m_view;
    QString m_windowName;
    QVariantHash m_context;
    QObject* m_manager;
};
