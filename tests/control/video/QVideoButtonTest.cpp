/*
 * Tests a video overlay button that is driven by mouse events and reads time from a counter it
 * holds a pointer to. The first test runs a table of presses, moves, releases and activation
 * changes through one button. After each step it checks the button's state, target opacity, target
 * rectangle and the observer calls recorded so far. A second test advances the counter by hand to
 * time the fade and the growth on press. Two threaded tests check three things: observer calls
 * caused in another thread arrive only when the GUI thread processes events, they are dropped for
 * a deleted button, and a race between a release and a deactivation still gives exactly one
 * release per press.
 */
#include "QVideoButton.h"
#include "QVideoButtonObserver.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records each callback as one letter into calls, 'P' for a press and 'R' for a release, and
// stores the thread it ran in beside it. Tests can then check both the order of calls and the
// thread that delivered them.
class RecordingObserver : public QVideoButtonObserver
{
public:
    void buttonPressed(QVideoButton* button) override { note('P', button); }
    void buttonReleased(QVideoButton* button) override { note('R', button); }

    QString calls;
    QList<QThread*> threads;

private:
    // The button argument is not recorded; only the call letter and the current thread are.
    void note(char call, QVideoButton*)
    {
        calls += QLatin1Char(call);
        threads << QThread::currentThread();
    }
};

// The event's triggering button and its held buttons are the same value, with no modifiers; when
// no button is given it is a left-button event.
QMouseEvent mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    return QMouseEvent(type, pos, button, button, Qt::NoModifier);
}

// One row of the state table: the event to send, or an activation change when type is
// QEvent::None, followed by the state expected afterwards. margin is how far targetRect grows on
// each side, and calls is the whole observer record up to that step.
struct Step
{
    const char* name;
    QEvent::Type type; // QEvent::None: setActive(value)
    QPoint pos;
    Qt::MouseButton button;
    bool active;
    bool consumed;
    bool pressed;
    bool hovered;
    double opacity;
    int margin;
    const char* calls;
};

} // namespace

TEST(VideoButton, FollowsTheMouseThroughItsStatesAndTellsTheObserver)
{
    qint64 clock = 0;
    RecordingObserver observer;
    // The counter stays at 0 in this test, so only target values are checked, never animated ones.
    // Id 7 comes back from id(), and no texture is set yet.
    QVideoButton button(&observer, 7, QSize(24, 24), &clock, nullptr);
    button.setPos(QPoint(100, 50));
    EXPECT_EQ(7, button.id());
    EXPECT_EQ(nullptr, button.texture());
    // in lies inside the button's rectangle, which spans (100,50) to (124,74); out lies outside
    // it.
    const QPoint in(110, 60);
    const QPoint out(10, 10);
    // Each step's expectations after it ran; calls accumulate.
    const Step steps[] = {
        {"inactive: a press is not taken", QEvent::MouseButtonPress, in, Qt::LeftButton, false, false, false, false, 0.0, 0, ""},
        {"activated", QEvent::None, {}, Qt::NoButton, true, false, false, false, 0.4, 0, ""},
        {"hovered", QEvent::MouseMove, in, Qt::NoButton, true, true, false, true, 0.8, 0, ""},
        {"the right button does nothing", QEvent::MouseButtonPress, in, Qt::RightButton, true, false, false, true, 0.8, 0, ""},
        {"pressed grows by 2", QEvent::MouseButtonPress, in, Qt::LeftButton, true, true, true, true, 1.0, 2, "P"},
        {"released outside: told, not taken", QEvent::MouseButtonRelease, out, Qt::LeftButton, true, false, false, true, 0.8, 0, "PR"},
        {"a release without a press", QEvent::MouseButtonRelease, in, Qt::LeftButton, true, false, false, true, 0.8, 0, "PR"},
        {"double clicks are swallowed", QEvent::MouseButtonDblClick, in, Qt::LeftButton, true, true, false, true, 0.8, 0, "PR"},
        {"pressed again", QEvent::MouseButtonPress, in, Qt::LeftButton, true, true, true, true, 1.0, 2, "PRP"},
        {"deactivated while held: released", QEvent::None, {}, Qt::NoButton, false, false, false, false, 0.0, 0, "PRPR"},
        {"moves do nothing while inactive", QEvent::MouseMove, in, Qt::NoButton, false, false, false, false, 0.0, 0, "PRPR"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        bool consumed = false;
        // An activation step has no event, so consumed stays false; otherwise consumed is the
        // return value of event().
        if (step.type == QEvent::None) {
            button.setActive(step.active);
        } else {
            QMouseEvent event = mouse(step.type, step.pos, step.button);
            consumed = button.event(&event);
        }
        EXPECT_EQ(step.consumed, consumed);
        EXPECT_EQ(step.active, button.isActive());
        EXPECT_EQ(step.pressed, button.isPressed());
        EXPECT_EQ(step.hovered, button.isHovered());
        EXPECT_DOUBLE_EQ(step.opacity, button.targetOpacity());
        const int m = step.margin;
        // The expected rectangle is the 24x24 button at (100,50) grown by margin on every side.
        // For the pressed rows margin is 2, giving QRect(98,48,28,28).
        EXPECT_EQ(QRectF(QRect(100, 50, 24, 24).adjusted(-m, -m, m, m)), button.targetRect());
        EXPECT_EQ(QString::fromLatin1(step.calls), observer.calls);
    }
}

TEST(VideoButton, FadesAtTheDisplaysClockSpeed)
{
    qint64 clock = 0;
    QVideoButton button(nullptr, 0, QSize(24, 24), &clock, nullptr);
    EXPECT_DOUBLE_EQ(0.0, button.opacity());
    // Activation targets 0.4 and the press targets 1.0. After 20 units the opacity is 0.4; after
    // 29 more it is still short of 1.0 and after 30 it reaches it. Both figures fit one rate of
    // 0.02 per unit: 0.4/20 and 0.6/30.
    button.setActive(true);
    clock += 20;
    EXPECT_NEAR(0.4, button.opacity(), 1e-9);
    QMouseEvent press = mouse(QEvent::MouseButtonPress, QPoint(5, 5));
    ASSERT_TRUE(button.event(&press));
    clock += 29;
    EXPECT_LT(button.opacity(), 1.0);
    clock += 1;
    EXPECT_NEAR(1.0, button.opacity(), 1e-9);
    // Thirty-five units after the press the size animation has also finished. The button sits at
    // the origin, so growing by 2 on each side gives QRectF(-2,-2,28,28).
    clock += 5;
    EXPECT_EQ(QRectF(-2, -2, 28, 28), button.rect());
}

TEST(VideoButton, ObserverCallsCausedInTheDisplayThreadArriveInTheGuiThread)
{
    qint64 clock = 0;
    RecordingObserver observer;
    auto button = std::make_unique<QVideoButton>(&observer, 0, QSize(24, 24), &clock, nullptr);
    button->setActive(true);
    // The press and release run in the display thread, which must not call the observer itself.
    std::unique_ptr<QThread> display(QThread::create([&] {
        button->setPressed(true);
        button->setPressed(false);
    }));
    display->start();
    display->wait();
    // Nothing is recorded until this thread processes events. Then "PR" arrives in order, with
    // every call made in the GUI thread.
    EXPECT_TRUE(observer.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("PR"), observer.calls);
    for (QThread* thread : observer.threads)
        EXPECT_EQ(QThread::currentThread(), thread);

    // A call posted for a button that is gone by then is dropped.
    display.reset(QThread::create([&] { button->setPressed(true); }));
    // The press is posted by the thread, and the button is destroyed before events run, so the
    // record stays "PR".
    display->start();
    display->wait();
    button.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("PR"), observer.calls);
}

TEST(VideoButton, AHeldButtonIsReleasedOnceWhenTheDisplayThreadDeactivatesItMeanwhile)
{
    // A release toggles a held action back: each press is followed by
    // exactly one release, whichever thread ends the hold. Each round holds
    // the button, then lets the mouse release it in the GUI thread while a
    // repaint in the display thread deactivates it, the two started
    // together with a varying lead of one over the other.
    class CountingObserver : public QVideoButtonObserver
    {
    public:
        void buttonPressed(QVideoButton*) override { ++presses; }
        void buttonReleased(QVideoButton*) override { ++releases; }
        int presses = 0;
        int releases = 0;
    } observer;
    qint64 clock = 0;
    QVideoButton button(&observer, 0, QSize(24, 24), &clock, nullptr);
    constexpr int kRounds = 4000;
    // phase is the handshake between the two threads. The odd value 2r+1 tells the display thread
    // to deactivate in round r, and the even value 2r+2 reports that it has done so.
    std::atomic<int> phase{0};
    const auto waitFor = [&phase](int value) {
        // Busy-waits until phase equals value, yielding the thread on each try after the first
        // 1000 spins.
        for (int spins = 0; phase.load() != value; ++spins)
            if (spins > 1000)
                QThread::yieldCurrentThread();
    };
    // The mouse's release waits a little more each round, so that the two
    // threads meet at every offset within a few hundred nanoseconds.
    const auto lead = [](int round) {
        // volatile keeps the busy loop from being removed. round % 400 makes the lead run from 0
        // to 399 iterations and then repeat.
        volatile int sink = 0;
        for (int i = 0; i < round % 400; ++i)
            sink = sink + 1;
    };
    std::unique_ptr<QThread> display(QThread::create([&] {
        for (int round = 0; round < kRounds; ++round) {
            waitFor(2 * round + 1);
            button.setActive(false);
            phase.store(2 * round + 2);
        }
    }));
    display->start();
    const QPoint in(5, 5);
    for (int round = 0; round < kRounds; ++round) {
        // Each round reactivates the button and holds it with a press. It then publishes the odd
        // phase before sending the release, so the deactivation may land before, during or after
        // the release.
        button.setActive(true);
        QMouseEvent press = mouse(QEvent::MouseButtonPress, in);
        button.event(&press);
        QMouseEvent release = mouse(QEvent::MouseButtonRelease, in);
        phase.store(2 * round + 1);
        lead(round);
        button.event(&release);
        waitFor(2 * round + 2);
    }
    display->wait();
    // Processing events delivers any calls posted from the display thread. After that, presses
    // must equal the rounds, and releases must equal presses, so no hold ended twice or not at
    // all.
    QCoreApplication::processEvents();
    EXPECT_EQ(kRounds, observer.presses);
    EXPECT_EQ(observer.presses, observer.releases);
}
