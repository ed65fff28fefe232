#pragma once

#include "PersistentObjectInterface.h"
#include "QContextData.h"

#include <QString>
#include <QVariantHash>
#include <QWidget>

class GlobalSettingsInterface;
class KovInterface;
class LocalSettingsInterface;

// The base of the control's views. Every view is made by a view factory with
// the same six arguments and gets here the root, its full view name, its
// context (the hash given is its defaults) and its two settings objects,
// which become its Qt children: a machine-local one and a per-server one,
// whose observer it is. A view with persistent state overrides save and
// load, calls loadSettings() last in its constructor, setModified() on every
// change and saveSettings() first in its destructor.
class QViewWidget : public QWidget, public PersistentObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(PersistentObjectInterface)
    Q_DISABLE_COPY(QViewWidget)

public:
    QViewWidget(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QViewWidget() override;

    // Nothing to save or load here; nothing is written.
    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

public slots:
    // Asks for a deferred save: the per-server settings save once, 3000 ms
    // after the first change since their last save.
    void setModified();

protected:
    // Has the view load from its per-server settings now.
    void loadSettings();
    // Has the view save now, when its per-server settings hold the lock.
    void saveSettings();

    // Not owned.
    KovInterface* m_kov;
    QString m_viewName;
    QContextData m_context;
    // Both may be null; Qt children of the view.
    LocalSettingsInterface* m_localSettings = nullptr;
    GlobalSettingsInterface* m_globalSettings = nullptr;
};
