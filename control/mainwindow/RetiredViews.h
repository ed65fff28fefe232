#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Views that a frame has replaced and that must still go. A view may be
// running a menu, a drag or a dialog of its own further up the stack when it
// is replaced (the connection can end from inside one), and Qt's code after
// such a loop still touches the widget that started it. So a replaced view
// is hidden at once, its pop-ups close, its drag is cancelled and its
// dialogs are rejected; it is deleted once the event loop that was running
// when it was replaced has returned and nothing of the kind is open any
// more. Without such a loop it goes at the next turn of the event loop.
// GUI thread only.
class RetiredViews : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RetiredViews)

public:
    // How often a view that waits for a loop to return looks again.
    static const int PollMs = 50;

    explicit RetiredViews(QObject* parent = nullptr);
    ~RetiredViews() override;

    void retire(QWidget* view);
    // Views that wait for a loop to return.
    int waiting() const;

private:
    struct Waiting
    {
        QPointer<QWidget> view;
        int loopLevel;
    };

    void poll();

    QList<Waiting> m_waiting;
    QTimer m_poll;
};
