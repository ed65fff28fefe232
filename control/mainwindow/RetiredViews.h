#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QEvent;
class QWidget;

// Windows that their owner has let go and that must still go. A window may
// be running a menu, a drag or a dialog of its own further up the stack when
// it is let go (the connection can end from inside one, a grid is rebuilt
// from inside one), and the code after such a loop still touches the window
// that started it. So a retired window is hidden at once, its pop-ups close,
// its dialogs are rejected and its drags are cancelled (LoopGuard); it is
// deleted once the loops held within it have returned, whatever loop runs
// meanwhile, and at the next turn of the event loop when none is held.
//
// This is the one way a widget of the control goes. A window without a
// parent is retired by the list of its owner, which deletes what still waits
// when it goes itself. Every other widget that may hold a loop goes through
// release() instead of a plain delete; a deleteLater(), Qt's own ones (item
// views, pop-ups) included, is held the same way by the process' list for
// as long as a loop runs within the widget. GUI thread only.
class RetiredViews : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RetiredViews)

public:
    // How often a window that waits for its loops looks again.
    static const int PollMs = 50;

    explicit RetiredViews(QObject* parent = nullptr);
    // Deletes the windows not deleted yet: nothing of them may outlive
    // their owner.
    ~RetiredViews() override;

    void retire(QWidget* view);
    // Windows that wait for their loops to return.
    int waiting() const;

    // Lets a widget that has a parent go: deleted at once when no loop
    // runs within it, else retired by the process' list. It stays in its
    // parent's tree meanwhile, hidden, and goes with its parent should that
    // go first (which waits for the same loops). Another object that holds
    // a loop (an action asking its question) has it ended and goes once it
    // has returned.
    static void release(QObject* object);
    // Let go and waiting for its loops: lists of a container's views pass
    // it over.
    static bool isRetired(const QWidget* widget);
    // From now on a deferred delete of a widget within which a loop runs
    // retires the widget instead, and one of another object that holds a
    // loop comes again once the loop has returned (a loop guard asks for
    // this).
    static void holdDeferredDeletes();

    // For the event() of a window that others delete later: a deferred
    // delete that comes while loops of the window still run ends them and
    // comes again once they have returned; true when the event was held.
    // With `everyLoop` every loop held counts as the window's (the control,
    // whose end ends them all).
    static bool holdDeferredDelete(QWidget* window, QEvent* event, bool everyLoop = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The process' list: a child of the application, which holds the
    // deferred deletes back and deletes nothing itself when it goes.
    static RetiredViews* shared();

    struct Retired
    {
        QPointer<QWidget> view;
        bool deleting;
    };

    void poll();

    QList<Retired> m_retired;
    QTimer m_poll;
    bool m_deletesWhenGone = true;
};
