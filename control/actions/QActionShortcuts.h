#pragma once

#include "ActionShortcutsInterface.h"
#include "InputContext.h"

#include <QHash>
#include <QObject>
#include <QString>

class GlobalSettingsInterface;
class KovInterface;

// The keyboard shortcuts of one input device in one input context. While a
// server is connected the set is active: its table lives in that server's
// settings (group <device>Shortcuts, child group <context id>, keys
// "actions" and "modified"), every change is written at once, and a key
// makes its action through the action registry on first use. The default
// context of a table nobody edited gets the built-in PTZ keys, written only
// once the user changes something there. The tables stay in memory over a
// disconnection. GUI thread only.
class QActionShortcuts : public QObject, public ActionShortcutsInterface
{
    Q_OBJECT
    Q_INTERFACES(ActionShortcutsInterface)
    Q_DISABLE_COPY(QActionShortcuts)

public:
    QActionShortcuts(QObject* parent, KovInterface* root, InputContext context, const QString& deviceName);
    ~QActionShortcuts() override;

    QList<int> shortcuts() override;
    void setShortcut(int key, const QString& actionId) override;
    void removeShortcut(int key) override;
    bool hasShortcut(int key) override;
    QString actionId(int key) override;
    int shortcut(const QString& actionId) override;
    QAction* action(int key) override;
    bool keyPressed(int key) override;
    bool keyReleased(int key) override;
    bool isActivated() override;
    void setDeviceName(const QString& name) override;
    QString deviceName() override;

    InputContext context() const { return m_context; }

signals:
    void shortcutsChanged();

public slots:
    void changeActivationState(bool activated);

private:
    void activate();
    void deactivate();
    void load();
    void applyBuiltInTable();
    void assign(int key, const QString& actionId);
    void remove(int key);
    void discardAction(int key);
    void save();
    // The key of the table that a pressed key code runs: the code itself;
    // else without the keypad bit; else, for keys other than letters, digits
    // and function keys, without Shift as well. False when none is bound.
    bool boundKey(int key, int* bound) const;
    // The action of the pressed key's binding, made through the registry
    // when there is none yet.
    QAction* ensureAction(int pressed);

    QHash<int, QString> m_keys;
    QHash<QString, int> m_ids;
    QHash<int, QAction*> m_actions;
    QString m_deviceName;
    GlobalSettingsInterface* m_settings = nullptr;
    KovInterface* m_root;
    InputContext m_context;
    bool m_activated = false;
};
