#include "ShortcutKeyFilter.h"

#include "QActionShortcutManager.h"
#include "TextInput.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The key on the keyboard: the window system's scan code, which stays the
// same when Shift is let go before the key ("+" then comes back as "="); the
// Qt key for events made without one.
qint64 shortcutKeyFilterPhysicalKey(const QKeyEvent* event)
{
    const quint32 scanCode = event->nativeScanCode();
    return scanCode != 0 ? (qint64(1) << 32) | scanCode : qint64(event->key());
}

int shortcutKeyFilterCode(const QKeyEvent* event)
{
    return int(event->modifiers()) | event->key();
}

// A modal dialog or an open pop-up (a menu, a combo box's list) has the
// keyboard: its widgets get every key, so that the arrows move a menu's
// highlight instead of a camera. A shortcut run from inside either could
// delete it under its own event loop. The quick access list keeps its own
// way: it takes the digits and hands every other key on to the main window.
bool shortcutKeyFilterKeyboardTaken()
{
    if (QApplication::activeModalWidget())
        return true;
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && !popup->objectName().contains(QLatin1String("quickAccessDialog"));
}

} // namespace

ShortcutKeyFilter::ShortcutKeyFilter(KovInterface* root, QObject* parent)
    : QObject(parent)
    , m_root(root)
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(RepeatPairMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &ShortcutKeyFilter::flushReleases);
}

ShortcutKeyFilter::~ShortcutKeyFilter() = default;

bool ShortcutKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    return filterKey(watched, static_cast<QKeyEvent*>(event));
}

bool ShortcutKeyFilter::filterKey(QObject* watched, QKeyEvent* event)
{
    // The window system's keys come to a top-level window first, which hands
    // them on to its focus widget: they count only there, where a text field
    // is told apart.
    if (watched && watched->isWindowType()) {
        m_textKey.clear();
        return false;
    }
    // Typed text goes to the text field, whatever keys are bound; a key the
    // field does not take travels on to its parents, and stays typed text there.
    bool typed = false;
    if (isTextInput(watched)) {
        m_textKey.enter(event, watched);
        typed = true;
    } else {
        typed = m_textKey.isPassing(event, watched);
    }
    return event->type() == QEvent::KeyPress ? press(event, typed) : release(event, typed);
}

bool ShortcutKeyFilter::press(QKeyEvent* event, bool typed)
{
    const qint64 physical = shortcutKeyFilterPhysicalKey(event);
    const int code = shortcutKeyFilterCode(event);
    // The press of an auto-repeat pair: the release before it never happened.
    const int pending = heldReleaseOf(physical);
    if (pending >= 0 && (event->isAutoRepeat() ||
                         (event->timestamp() != 0 && event->timestamp() == m_releases.at(pending).timestamp))) {
        m_held.insert(physical, m_releases.takeAt(pending).code);
        if (m_releases.isEmpty())
            m_releaseTimer.stop();
        return true;
    }
    QActionShortcutManager* shortcuts = QActionShortcutManager::find(m_root);
    if (event->isAutoRepeat()) {
        if (m_held.contains(physical))
            return true;
        return !typed && !shortcutKeyFilterKeyboardTaken() && shortcuts && shortcuts->hasShortcut(code);
    }
    // Releases held back go first: keys run in the order they were pressed
    // and let go.
    flushReleases();
    if (typed || shortcutKeyFilterKeyboardTaken() || !shortcuts)
        return false;
    // Held before the action runs: an action that opens a dialog runs its
    // loop inside, where the release of this key may arrive.
    m_held.insert(physical, code);
    if (shortcuts->keyPressed(code))
        return true;
    if (m_held.value(physical, 0) == code)
        m_held.remove(physical);
    return false;
}

bool ShortcutKeyFilter::release(QKeyEvent* event, bool typed)
{
    const qint64 physical = shortcutKeyFilterPhysicalKey(event);
    // A held key ends its action wherever it is let go: in a text field or
    // a dialog that opened meanwhile.
    const auto held = m_held.find(physical);
    if (held != m_held.end()) {
        // The release of an auto-repeat pair: the key is still down.
        if (event->isAutoRepeat())
            return true;
        m_releases.append(HeldRelease{physical, held.value(), event->timestamp()});
        m_held.erase(held);
        m_releaseTimer.start();
        return true;
    }
    if (heldReleaseOf(physical) >= 0)
        return true;
    const int code = shortcutKeyFilterCode(event);
    QActionShortcutManager* shortcuts = QActionShortcutManager::find(m_root);
    if (event->isAutoRepeat())
        return !typed && !shortcutKeyFilterKeyboardTaken() && shortcuts && shortcuts->hasShortcut(code);
    flushReleases();
    if (typed || shortcutKeyFilterKeyboardTaken() || !shortcuts)
        return false;
    return shortcuts->keyReleased(code);
}

int ShortcutKeyFilter::heldReleaseOf(qint64 physicalKey) const
{
    for (int i = 0; i < m_releases.size(); ++i)
        if (m_releases.at(i).physicalKey == physicalKey)
            return i;
    return -1;
}

void ShortcutKeyFilter::flushReleases()
{
    m_releaseTimer.stop();
    while (!m_releases.isEmpty())
        dispatchRelease(m_releases.takeFirst().code);
}

void ShortcutKeyFilter::dispatchRelease(int code)
{
    if (QActionShortcutManager* shortcuts = QActionShortcutManager::find(m_root))
        shortcuts->keyReleased(code);
}
