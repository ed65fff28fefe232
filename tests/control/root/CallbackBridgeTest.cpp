#include "IfUnknownObject.h"
#include "QCallback.h"
#include "QCallbackArgs.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QNotify.h"
#include "TestAppLog.h"
#include "TestThreadCall.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A counted object to pass with the notifications.
struct Item final : QCoreRefCounted<IfUnknownObject>
{
    bool query(const Uuid&, void**) override { return false; }
};

struct Emission
{
    IfUnknownObject* object;
    void* data;
    int value;
    QThread* thread;
};

// Records every emission of a bridge.
class Receiver : public QObject
{
    Q_OBJECT

public:
    std::vector<Emission> emissions;

public slots:
    void onCallback(QCallbackArgs* args)
    {
        emissions.push_back({args->object, args->data, args->value, QThread::currentThread()});
    }
};

// A log that core's log stands for: each line it takes is announced through
// a notifier, which the log view follows with a bridge of its own.
class AnnouncingLog : public TestAppLog
{
public:
    using TestAppLog::write;
    void write(QString message) override
    {
        TestAppLog::write(message);
        lines.notify(nullptr, nullptr, -1);
    }
    QNotify lines;
};

} // namespace

// One five-second window for every bound: a flood of 1001 calls, a bridge
// that takes none, one without a log, and one whose report reaches itself.
TEST(CallbackBridge, BoundsTheWaitingCallsAndReportsTheRejectedOnesAfterFiveSeconds)
{
    QElapsedTimer clock;
    clock.start();
    TestAppLog log;
    QNotify notify;
    Receiver receiver;
    QCallback bounded(nullptr, &log, 1000);
    QObject::connect(&bounded, &QCallback::callback, &receiver, &Receiver::onCallback);
    bounded.addSource(&notify);

    TestAppLog zeroLog;
    QNotify zeroNotify;
    Receiver zeroReceiver;
    QCallback zero(&zeroReceiver, SLOT(onCallback(QCallbackArgs*)), &zeroNotify, &zeroLog, 0);
    QNotify silentNotify;
    Receiver silentReceiver;
    QCallback silent(&silentReceiver, "onCallback(QCallbackArgs*)", &silentNotify, nullptr, 0);
    AnnouncingLog announcing;
    Receiver viewReceiver;
    QCallback view(&viewReceiver, SLOT(onCallback(QCallbackArgs*)), &announcing.lines, &announcing, 1);

    QIfPtr<Item> item(new Item);
    int data = 0;
    fromWorker([&] {
        // Every other call carries no object.
        for (int i = 0; i < 1001; ++i)
            notify.notify(i % 2 ? item.get() : nullptr, &data, i);
        for (int i = 0; i < 3; ++i) {
            zeroNotify.notify(item.get(), nullptr, i);
            silentNotify.notify(item.get(), nullptr, i);
        }
        announcing.lines.notify(nullptr, nullptr, 0);
        announcing.lines.notify(nullptr, nullptr, 1);
    });
    // The window opened at the latest here (the flood may take a while on a
    // loaded machine).
    const qint64 floodEnded = clock.elapsed();
    // 500 waiting calls hold the item, the rejected one does not.
    EXPECT_EQ(501, item->refCount());

    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.emissions.size() == 1000; }, 5000));
    ASSERT_LT(clock.elapsed(), 4500) << "too slow to see the window";
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(i, receiver.emissions[i].value);
        EXPECT_EQ(i % 2 ? item.get() : nullptr, receiver.emissions[i].object);
        EXPECT_EQ(&data, receiver.emissions[i].data);
        EXPECT_EQ(QThread::currentThread(), receiver.emissions[i].thread);
    }
    EXPECT_EQ(1, item->refCount());
    EXPECT_TRUE(zeroReceiver.emissions.empty());
    EXPECT_TRUE(silentReceiver.emissions.empty());
    ASSERT_EQ(1u, viewReceiver.emissions.size());

    // Within the window a call is accepted again and nothing is reported.
    notify.notify(nullptr, nullptr, 1001);
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.emissions.size() == 1001; }, 10000));
    EXPECT_EQ(0, log.count("rejected"));

    QTest::qWait(int(qMax<qint64>(0, floodEnded + 5100 - clock.elapsed())));
    fromWorker([&] {
        notify.notify(nullptr, nullptr, 1002);
        notify.notify(nullptr, nullptr, 1003);
        zeroNotify.notify(nullptr, nullptr, 3);
        silentNotify.notify(nullptr, nullptr, 3);
        // The report goes out through a log that calls this bridge again.
        announcing.lines.notify(nullptr, nullptr, 2);
    });
    // Reported with the first call after the window, once.
    EXPECT_EQ(QStringList{"QCallbackQueue: 1 events were rejected"}, log.messages());
    EXPECT_EQ(QStringList{"QCallbackQueue: 3 events were rejected"}, zeroLog.messages());
    EXPECT_EQ(QStringList{"QCallbackQueue: 1 events were rejected"}, announcing.messages());
    // The calls that brought the reports were accepted where there was room.
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.emissions.size() == 1003; }, 10000));
    EXPECT_EQ(1003, receiver.emissions.back().value);
    EXPECT_TRUE(zeroReceiver.emissions.empty());
    EXPECT_TRUE(silentReceiver.emissions.empty());
}

TEST(CallbackBridge, DestroyedWhileCallsWaitEmitsNothingAndReleasesTheObjects)
{
    QNotify notify;
    QIfPtr<Item> item(new Item);
    auto* receiver = new Receiver;
    auto* bridge = new QCallback(receiver, SLOT(onCallback(QCallbackArgs*)), &notify, nullptr, 1000);
    EXPECT_EQ(receiver, bridge->parent());
    fromWorker([&] {
        for (int i = 0; i < 10; ++i)
            notify.notify(item.get(), nullptr, i);
    });
    EXPECT_EQ(11, item->refCount());

    delete bridge;
    EXPECT_EQ(0, notify.entryCount());
    EXPECT_EQ(1, item->refCount());
    // The wake-ups went with the bridge.
    QTest::qWait(50);
    EXPECT_TRUE(receiver->emissions.empty());
    notify.notify(item.get(), nullptr, 10);
    EXPECT_EQ(1, item->refCount());
    delete receiver;
}

#include "CallbackBridgeTest.moc"
