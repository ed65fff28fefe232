#pragma once

#include "QContextData.h"

#include <QDomElement>
#include <QString>
#include <QVariantHash>
#include <QWidgetAction>

class KovInterface;
class WindowStateInterface;

// Chooses a layout of one layout group (the id) in a window: in a toolbar a
// box shows the group's subtree and follows the window's current view, and
// picking an entry makes it the window's view. Triggered, it shows the
// group itself. The window is the context's, else the current one.
class QGridLayoutGroupAction : public QWidgetAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QGridLayoutGroupAction)

public:
    QGridLayoutGroupAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

    QString groupId() const { return m_groupId; }

signals:
    void actionEnabled(bool enabled);
    void selectedObjectChanged(QString object);
    void contentChanged(QDomElement items, bool showRoot);

public slots:
    void setupComboBox();
    void setCurrentObject(QString object);
    void selectDefault();
    void updateLayoutEnabled();

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    // The context's window, else the window manager's current one.
    QString windowName() const;
    WindowStateInterface* windowState() const;

    KovInterface* m_kov;
    QContextData m_context;
    QString m_groupId;
    QString m_defaultView;
};
