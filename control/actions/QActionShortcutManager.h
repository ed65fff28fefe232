#pragma once

#include "ActionShortcutManagerInterface.h"

#include <QHash>
#include <QObject>
#include <QString>

class KovInterface;
class QActionShortcuts;

// The keyboard's shortcut sets, one per input context, and the single way
// key events reach them: a key goes to the set of the current input context,
// then, outside the default context, to the default set. The sets follow the
// connection state on their own; the manager follows the input context and
// can be switched off (while a key is being captured). Registered with the
// plug-in registry, which owns it. GUI thread only.
class QActionShortcutManager : public QObject, public ActionShortcutManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ActionShortcutManagerInterface)
    Q_DISABLE_COPY(QActionShortcutManager)

public:
    QActionShortcutManager(KovInterface* root, const QString& deviceName);
    ~QActionShortcutManager() override;

    // The root's keyboard manager, registered as "ShortcutsKeyboard"; null
    // when there is none or the object there is no shortcut manager.
    static QActionShortcutManager* find(KovInterface* root);

    // The second set-up step: the five sets, each bound to the connection
    // state and reported through shortcutsChanged.
    void init();

    ActionShortcutsInterface* shortcuts(InputContext context) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    bool hasShortcut(int key) override;
    bool keyPressed(int key) override;
    bool keyReleased(int key) override;
    void setCurrentContext(InputContext context) override;
    QObject* shortcutsObject(InputContext context) override;

    InputContext currentContext() const { return m_currentContext; }

signals:
    void shortcutsChanged();

public slots:
    void changeCurrentContext(InputContext context);

private slots:
    void emitShortcutsChanged();

private:
    // Asks the current context's set, then, outside the default context, the
    // default set.
    template <class Ask>
    bool dispatch(Ask ask);

    InputContext m_currentContext = InputContextDefault;
    QHash<int, QActionShortcuts*> m_sets;
    KovInterface* m_root;
    QString m_deviceName;
    bool m_enabled = true;
};
