/*
 * Checks that frames a worker thread posts through QNotify reach a consumer in the GUI thread
 * through QCoreCallback, in order and with the cell value given at connect. It also checks that a
 * queued backlog more than 500 ms older than the newest frame is dropped. LoadedCore supplies the
 * core whose allocator makes the frames. feed runs its thread to completion before returning, so
 * each batch is fully queued while the GUI thread processes no events. The allocator's in-use
 * count is compared before and after, which shows that every frame is released, whether it was
 * delivered or dropped.
 */
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "LoadedCore.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "QNotify.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A frame consumer in the GUI thread, as a channel helper is.
class Consumer
{
public:
    explicit Consumer(IfTaskScheduler* gui) : callbacks(gui) {}

    void onFrame(IfFrame* frame, qint64 cell)
    {
        times.push_back(frame->meta()->time());
        cells.push_back(cell);
        threads.push_back(QThread::currentThread());
    }

    QCoreCallback callbacks;
    std::vector<qint64> times;
    std::vector<qint64> cells;
    std::vector<QThread*> threads;
};

} // namespace

TEST(FrameCallbackGui, QueuedFramesReachTheGuiThreadInOrderWithoutStaleBacklog)
{
    LoadedCore core;
    ASSERT_TRUE(core.load());
    IfFrameAllocator* allocator = core.app()->frameAllocator();
    const int inUse = allocator->framesInUse();

    QKovTaskScheduler gui;
    QNotify stream;
    Consumer consumer(&gui);
    // Binds onFrame on consumer with cell 7, which every call then receives as its cell argument.
    ASSERT_TRUE(consumer.callbacks.connect(&stream, &consumer, &Consumer::onFrame, qint64(7)));

    // The decoding thread delivers frames while the GUI thread is busy.
    const auto feed = [&](std::vector<qint64> times) {
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (qint64 time : times) {
                IfFrame* frame = nullptr;
                ASSERT_TRUE(allocator->allocVideo(&frame, 32, 16, 0));
                frame->meta()->setFormat(IfFrameMeta::FormatYuv420);
                frame->meta()->setTime(time);
                stream.notify(frame, nullptr, 0);
                // After notify, the worker gives up its own reference to the frame.
                frame->decRef();
            }
        }));
        worker->start();
        // Waiting here keeps the GUI thread from running events until the whole batch is queued.
        worker->wait();
    };

    feed({0, 100, 200, 300, 400});
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer.times.size() == 5; }, 5000));
    // The GUI thread fell behind: 1800 is more than 500 ms after 1000.
    feed({1000, 1100, 1200, 1800});
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer.times.size() == 6; }, 5000));
    // The extra wait gives any dropped frame the chance to arrive late and fail the check.
    QTest::qWait(50);

    EXPECT_EQ((std::vector<qint64>{0, 100, 200, 300, 400, 1800}), consumer.times);
    for (size_t i = 0; i < consumer.times.size(); ++i) {
        // Every call must run in this test's thread, which runs the GUI scheduler's events.
        EXPECT_EQ(QThread::currentThread(), consumer.threads[i]);
        EXPECT_EQ(7, consumer.cells[i]);
    }
    consumer.callbacks.disconnectAll();
    EXPECT_EQ(inUse, allocator->framesInUse());
}
