#pragma once

#include "QuickAccessManagerInterface.h"

#include <QHash>
#include <QObject>

class KovInterface;
class QQuickAccessDialog;

// The quick access lists by key and the one pop-up that shows them: `edit`
// asks the pop-up to open on a list, and the delay says how long the pop-up
// waits after the last typed digit before it applies the chosen row. The
// delay lives in the machine's settings group "quickAccessDialog". GUI
// thread only.
class QQuickAccessManager : public QObject, public QuickAccessManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(QuickAccessManagerInterface)
    Q_DISABLE_COPY(QQuickAccessManager)

public:
    static const int DefaultDelay = 5000;

    QQuickAccessManager(QObject* parent, KovInterface* root);
    // Deletes the pop-up, then every list.
    ~QQuickAccessManager() override;

    // Makes the pop-up and reads the stored delay; a stored 0 keeps the
    // default.
    void init();

    // QuickAccessManagerInterface
    QStringList itemIds() override;
    bool registerItem(const QString& key, QuickAccessItemInterface* item) override;
    QuickAccessItemInterface* item(const QString& key) override;

    // Asks the pop-up to open on a registered list; nothing for an unknown key.
    void edit(const QString& itemId);
    // Stores the delay (milliseconds) and announces it.
    void setDelay(int delay);
    int delay() const { return m_delay; }
    // Null before init.
    QQuickAccessDialog* dialog() const { return m_dialog; }

signals:
    void startEdit(QString itemId);
    void delayChanged(int delay);

public slots:
    // Forgets the pop-up without deleting it.
    void onDialogDelete();

private:
    KovInterface* m_root;
    int m_delay = DefaultDelay;
    QQuickAccessDialog* m_dialog = nullptr;
    QHash<QString, QuickAccessItemInterface*> m_items;
};

// The plug-in object "QuickAccessManager" when it is the quick access
// manager; null otherwise.
QQuickAccessManager* quickAccessManager(KovInterface* root);
