#pragma once

#include <QAction>
#include <QPointer>
#include <QString>
#include <QVariantHash>

class KovInterface;
class QWidget;

// Minimises a window, or shows a minimised one again and activates it. The
// id is the window's name. The window is found once; an action without it,
// or whose window has gone since, is disabled and does nothing.
class QWindowShowAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QWindowShowAction)

public:
    QWindowShowAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

    QString windowName() const { return m_windowName; }

public slots:
    void showWindow();

private:
    void onWindowDestroyed();

    KovInterface* m_kov;
    QString m_iconName;
    QString m_title;
    QString m_windowName;
    // Guarded: the window may go before the action.
    QPointer<QWidget> m_window;
};
