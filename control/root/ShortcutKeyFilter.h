#pragma once

#include "TextKeyPassage.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVector>

class KovInterface;
class QEvent;
class QKeyEvent;

// The application's keys on their way to the keyboard shortcuts (the
// manager registered as "ShortcutsKeyboard"). Typed text never runs a
// shortcut, nor does a key pressed while a modal dialog runs or a pop-up
// (a menu, a combo box's list) is open: the dialog's or pop-up's own widgets
// get it. A key whose press ran a shortcut is followed until its
// release has run too, wherever the focus went meanwhile, so that a held
// action always ends; the release uses the key code of the press (Shift may
// be let go first). The window system's auto-repeat is swallowed: flagged
// repeats at once, and a release that is followed at once by a press of the
// same key (X11 sends such pairs, not always flagged) is held back for a
// moment and dropped together with that press. GUI thread only.
class ShortcutKeyFilter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ShortcutKeyFilter)

public:
    // How long a release waits for the press of an auto-repeat pair.
    static const int RepeatPairMs = 30;

    explicit ShortcutKeyFilter(KovInterface* root, QObject* parent = nullptr);
    ~ShortcutKeyFilter() override;

    // True when the key event was taken by a shortcut (or swallowed as one
    // of its repeats); other events are never taken.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs the releases held back for a repeat pair now.
    void flushReleases();

private:
    struct HeldRelease
    {
        qint64 physicalKey;
        int code;
        unsigned long timestamp;
    };

    bool filterKey(QObject* watched, QKeyEvent* event);
    // `typed`: the key goes to a text field, which keeps it.
    bool press(QKeyEvent* event, bool typed);
    bool release(QKeyEvent* event, bool typed);
    int heldReleaseOf(qint64 physicalKey) const;
    void dispatchRelease(int code);

    KovInterface* m_root;
    TextKeyPassage m_textKey;
    // Physical key -> the key code its press ran.
    QHash<qint64, int> m_held;
    QVector<HeldRelease> m_releases;
    QTimer m_releaseTimer;
};
