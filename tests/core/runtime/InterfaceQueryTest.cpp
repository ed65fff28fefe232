/*
 * Checks the Uuid identifier type and the query protocol through which objects hand out interface
 * pointers. The Uuid tests compare a constant's raw bytes and text form with fixed values, parse
 * text back, and check that a failed parse leaves its target untouched. Counted objects
 * (QCoreTaskMethod, QCoreRefCounted) are checked for which identifiers they answer, for one added
 * reference per successful query, for null written on failure, and for deletion on the last
 * decRef. QIfPtr tests trace reference counts through assignment, queryFrom and adopt. The
 * scheduler test shows an uncounted object answering IfUnknownInterface and refusing
 * IfUnknownObject.
 */
#include "IfTaskCancellable.h"
#include "IfTaskScheduler.h"
#include "QCoreTaskMethod.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Gives QCoreTaskMethod an object and a member function to bind.
struct Counter
{
    int calls = 0;
    void hit() { ++calls; }
};

using Method = QCoreTaskMethod<Counter>;

} // namespace

TEST(Uuid, KeepsGuidLayoutAndTextForm)
{
    // Reads the constant as raw bytes, so the check covers its memory layout and not only its
    // equality with another Uuid.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&IID_IfUnknownInterface);
    // {5493647E-DB2F-4354-BB97-C88B2E47C5F2}: data1..data3 little-endian, data4 as written.
    const uint8_t expected[16] = {0x7E, 0x64, 0x93, 0x54, 0x2F, 0xDB, 0x54, 0x43,
                                  0xBB, 0x97, 0xC8, 0x8B, 0x2E, 0x47, 0xC5, 0xF2};
    EXPECT_EQ(0, memcmp(bytes, expected, 16));
    // The text form is braced and written in upper-case hexadecimal.
    EXPECT_EQ(QString("{5493647E-DB2F-4354-BB97-C88B2E47C5F2}"), IID_IfUnknownInterface.toString());

    Uuid parsed{};
    // Parsing the text must give the same value as the constant, and the value must still differ
    // from a neighbouring identifier.
    ASSERT_TRUE(Uuid::fromString("{0CDC5A70-0959-4BB3-A7D6-05E476E543A6}", &parsed));
    EXPECT_EQ(IID_IfCmd, parsed);
    EXPECT_NE(IID_IfCmdBase, parsed);
}

TEST(Uuid, RejectsMalformedText)
{
    // Each entry breaks the form in one way: empty text, empty braces, missing braces and groups,
    // a non-hex digit, a group boundary moved, and a sign where a digit belongs.
    const char* bad[] = {"", "{}", "0CDC5A70-0959-4BB3-A7D6", "{0CDC5A70-0959-4BB3-A7D6-05E476E543AZ}",
                         "{0CDC5A7-00959-4BB3-A7D6-05E476E543A6}", "{+CDC5A70-0959-4BB3-A7D6-05E476E543A6}"};
    for (const char* text : bad) {
        // Starting from a known value lets the check prove that a failed parse writes nothing to
        // the output.
        Uuid value = IID_IfApp;
        EXPECT_FALSE(Uuid::fromString(text, &value)) << text;
        EXPECT_EQ(IID_IfApp, value) << text;
    }
}

TEST(Uuid, NotifyAndCoreDllShareOneValue)
{
    // Two interface names share one identifier, so a query for either gets the same answer; the
    // second check keeps the cancellable task's identifier distinct from the plain task's.
    EXPECT_EQ(IID_IfNotify, IID_IfCoreDll);
    EXPECT_NE(IID_IfTask, IID_IfTaskCancellable);
}

TEST(CountedQuery, AnswersExactlyItsIdentifiersAndCountsReferences)
{
    Counter counter;
    QIfPtr<IfTaskCancellable> holder(new Method(&counter, &Counter::hit));
    auto* method = static_cast<Method*>(holder.get());
    // The new object starts with no reference. The holder's constructor adds the only one.
    ASSERT_EQ(1, method->refCount());

    // A null out answers false and takes nothing, even for an offered id.
    EXPECT_FALSE(method->query(IfTaskCancellable::IID, nullptr));
    EXPECT_EQ(1, method->refCount());

    // offered is whether query must succeed for that identifier.
    struct Case { const Uuid* id; bool offered; };
    const Case cases[] = {
        {&IID_IfUnknownObject, true},
        {&IID_IfTaskCancellable, true},
        {&IID_IfTask, false},               // a base the class does not list
        {&IID_IfUnknownInterface, false},   // counted classes answer IfUnknownObject instead
        {&IID_IfTaskScheduler, false},
    };
    for (const Case& c : cases) {
        // A non-null start value means a failed query must actively write null.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(c.offered, method->query(*c.id, &out)) << c.id->toString().toStdString();
        if (c.offered) {
            // A successful query returns the IfTaskCancellable view and adds one reference. That
            // reference is dropped at once through the returned pointer, with decRef reporting the
            // count left, so every case starts again at 1.
            EXPECT_EQ(static_cast<void*>(static_cast<IfTaskCancellable*>(method)), out);
            EXPECT_EQ(2, method->refCount());
            EXPECT_EQ(1, static_cast<IfTaskCancellable*>(out)->decRef());
        } else {
            EXPECT_EQ(nullptr, out);
        }
        EXPECT_EQ(1, method->refCount());
    }
}

TEST(CountedQuery, LastReleaseDeletesAndReturnsZero)
{
    static int destroyed = 0;
    // A minimal counted object whose destructor increments a static counter, so its deletion can
    // be seen. A local class cannot capture, hence the static.
    struct Probe final : QCoreRefCounted<IfUnknownObject>
    {
        bool query(const Uuid&, void**) override { return false; }
        ~Probe() override { ++destroyed; }
    };
    auto* probe = new Probe;
    // Both incRef calls return 1 while the count goes from 0 to 2, so only decRef's result reports
    // the count left.
    EXPECT_EQ(1, probe->incRef());
    EXPECT_EQ(1, probe->incRef());
    EXPECT_EQ(1, probe->decRef());
    EXPECT_EQ(0, destroyed);
    // The last release deletes the object and still returns 0. probe dangles after this line.
    EXPECT_EQ(0, probe->decRef());
    EXPECT_EQ(1, destroyed);
}

TEST(QIfPtr, AssignmentReferencesNewBeforeReleasingOldAndSelfAssignIsFree)
{
    Counter counter;
    auto* a = new Method(&counter, &Counter::hit);
    auto* b = new Method(&counter, &Counter::hit);
    QIfPtr<IfTaskCancellable> keepA(a);
    QIfPtr<IfTaskCancellable> keepB(b);

    // keepA already holds a, so ptr's constructor raises a's count to 2.
    QIfPtr<IfTaskCancellable> ptr(a);
    EXPECT_EQ(2, a->refCount());
    // Assigning the pointer already held leaves the count unchanged.
    ptr = static_cast<IfTaskCancellable*>(a);
    EXPECT_EQ(2, a->refCount());
    // Assigning b adds b's reference and drops a's, leaving a with 1 (keepA) and b with 2 (keepB
    // and ptr).
    ptr = static_cast<IfTaskCancellable*>(b);
    EXPECT_EQ(1, a->refCount());
    EXPECT_EQ(2, b->refCount());

    // Adopting a query result takes over its reference without adding one.
    auto adopted = QIfPtr<IfTaskCancellable>::queryFrom(b);
    // The query inside queryFrom added the reference that adopted now owns, which makes 3 together
    // with keepB and ptr.
    EXPECT_EQ(3, b->refCount());
    adopted.reset();
    ptr.reset();
    EXPECT_EQ(1, b->refCount());

    // Adopting the pointer already held leaves exactly one reference for the holder.
    QIfPtr<IfTaskCancellable> twice(a);
    // The manual incRef stands for a reference handed over. adopt takes it and drops twice's
    // earlier one: 1 from keepA, plus 2 from twice's construction and this incRef, minus 1 from
    // adopt's release.
    a->incRef();
    twice.adopt(a);
    EXPECT_EQ(2, a->refCount());
}

TEST(UncountedQuery, SchedulerAnswersSchedulerButNotQueue)
{
    QCoreTaskScheduler scheduler;
    void* out = nullptr;
    // An uncounted object answers the base IfUnknownInterface identifier with its IfTaskScheduler
    // view.
    EXPECT_TRUE(scheduler.query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfTaskScheduler*>(&scheduler)), out);
    EXPECT_TRUE(scheduler.query(IfTaskScheduler::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfTaskScheduler*>(&scheduler)), out);
    // A failed query writes null over the earlier result.
    EXPECT_FALSE(scheduler.query(IfTaskQueue::IID, &out));
    EXPECT_EQ(nullptr, out);
    // Unlike the counted task method, the scheduler refuses the counted-object identifier.
    EXPECT_FALSE(scheduler.query(IfUnknownObject::IID, &out));
}
