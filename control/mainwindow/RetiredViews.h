#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QEvent;
class QWidget;

// Windows that their owner has let go and that must still go. A window may
// be running a menu, a drag or a dialog of its own further up the stack when
// it is let go (the connection can end from inside one), and the code after
// such a loop still touches the window that started it. So a retired window
// is hidden at once, its pop-ups close, its dialogs are rejected and its
// drags are cancelled (LoopGuard); it is deleted once the loops held within
// it have returned, whatever loop runs meanwhile, and at the next turn of the
// event loop when none is held. GUI thread only.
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

    // For the event() of a window that others delete later: a deferred
    // delete that comes while loops of the window still run ends them and
    // comes again once they have returned; true when the event was held.
    // With `everyLoop` every loop held counts as the window's (the control,
    // whose end ends them all).
    static bool holdDeferredDelete(QWidget* window, QEvent* event, bool everyLoop = false);

private:
    struct Retired
    {
        QPointer<QWidget> view;
        bool deleting;
    };

    void poll();

    QList<Retired> m_retired;
    QTimer m_poll;
};
