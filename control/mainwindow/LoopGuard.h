#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;

// A nested event loop (a menu's, a dialog's, a drag's, a question's) that
// code of an owner runs, held on the stack from before the loop until that
// code is done with the owner. The owner is what the code touches after the
// loop, usually `this`; the loop object is the menu, dialog or drag when the
// code has it (a static QMessageBox, QInputDialog or QFileDialog call
// parents its dialog to the owner, where it is found).
//
// While a guard is held its owner does not go: a retired window and the
// control itself wait until the loops held within them have returned. A
// window that goes ends those loops first (menus closed, dialogs rejected,
// drags cancelled), and from then on ownerAlive() says no: the code after
// the loop returns at once and touches nothing more. Every widget that may
// hold a guard goes through RetiredViews; an owner deleted otherwise while
// its loop runs on, not ended, is told to the log (and fails the test that
// reaches it in the test programs). GUI thread only.
class LoopGuard
{
    Q_DISABLE_COPY(LoopGuard)

public:
    explicit LoopGuard(QObject* owner, QObject* loop = nullptr);
    ~LoopGuard();

    // The owner still exists and nothing has ended its loops: only then may
    // the code after a loop touch it. A guard made without an owner only
    // says whether its loop was ended.
    bool ownerAlive() const;

    // A guard is held whose owner is `window` or lies within it, or within
    // the menu or dialog of such a guard.
    static bool heldWithin(QObject* window);
    static bool anyHeld();
    // Ends the loops held within `window` and closes the pop-ups and rejects
    // the dialogs open within it; their owners, and anything within
    // `window`, count as gone from then on.
    static void endWithin(QObject* window);
    // Ends every loop held: the control's end.
    static void endAll();
    // Ends the loops held within `owner` as endWithin() does, but `owner`
    // stays: its code after them returns at once, and a loop it opens later
    // runs as any other (an action whose question is about a message no
    // longer shown, while the message stays queued).
    static void endHeldBy(QObject* owner);

    // Where a deletion that skipped the retired way is told: an owner
    // destroyed while a loop it holds runs on and was not ended. The line
    // names the owner's class; without a log it goes to Qt's warnings. The
    // program goes on.
    using Log = std::function<void(const QString& line)>;
    static void setLog(Log log);
    // Called with the owner's class besides the log line: the test
    // programs fail the running test there.
    using Check = std::function<void(const QString& ownerClass)>;
    static void setCheck(Check check);

private:
    void end();
    void ownerDestroyed();
    // Marks the roots but `staying` as gone, ends the loops held within
    // them and closes what is open there.
    static void endRoots(const QList<QObject*>& within, const QObject* staying);
    // The window and the menus and dialogs of the loops held within it, and
    // so on: a dialog without a parent belongs to the code that runs it.
    static QList<QObject*> roots(QObject* window);
    bool ownedWithin(const QList<QObject*>& roots) const;

    QPointer<QObject> m_owner;
    QPointer<QObject> m_loop;
    bool m_hadOwner;
    bool m_ended = false;
    // Taken while the owner is whole: by its destroyed() only QObject is left.
    QString m_ownerClass;
    QMetaObject::Connection m_ownerGone;
};
