#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

class IfSchedulerItemFactory;
class KovInterface;

// The control's own scheduler actions (show a layout, show a message, set
// the audio channel, play a sound): registers their group "gui" and their
// four factories with core's item factory, and is the application that the
// actions are made over. It keeps what the actions need of the control on
// core's threads: the root, and the layout titles for their descriptions,
// copied on the GUI thread at start and on every change of the layout tree.
// Made and deleted on the GUI thread, after core stopped.
class QSchedulerGuiActions : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerGuiActions)

public:
    explicit QSchedulerGuiActions(KovInterface* kov, QObject* parent = nullptr);
    ~QSchedulerGuiActions() override;

    // The group, then the four types in their fixed order. Refusals of the
    // item factory (a key it knows already) are not looked at.
    void registerWith(IfSchedulerItemFactory* items);

    // Follows the root's layout manager (the one there now) and copies its
    // titles; done at construction. GUI thread.
    void bindLayouts();

    KovInterface* kov() const { return m_kov; }
    // The title of the layout tree element `id`; empty when there is none.
    // Any thread.
    QString layoutTitle(const QString& id) const;

private slots:
    void refreshTitles();

private:
    KovInterface* m_kov;
    QMetaObject::Connection m_layoutsChanged;
    mutable QMutex m_mutex;
    QHash<QString, QString> m_titles;
};
