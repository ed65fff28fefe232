// The control's input context: what each operation announces, from which
// start, and what it keeps for the later restore; the names and ids.
#include "QInputDeviceContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Operation = std::function<void(QInputDeviceContext&)>;

// Casts the int straight to InputContext, so the table can also set values that have no name, such
// as 7.
Operation set(int context)
{
    return [context](QInputDeviceContext& c) { c.setContext(InputContext(context)); };
}
// Goes through the QString overload, which looks the context up by its id; a case that does not
// match yields the default (see "id in wrong case is the default").
Operation setId(const char* id)
{
    return [id](QInputDeviceContext& c) { c.setContext(QString::fromLatin1(id)); };
}
const Operation text = [](QInputDeviceContext& c) { c.setTemporaryTextContext(); };
const Operation restore = [](QInputDeviceContext& c) { c.restoreContext(); };

// Reads the first argument of each emission as an InputContext and stores it as an int, so the
// lists compare directly with the table's expected values.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& call : spy)
        out.append(call.at(0).value<InputContext>());
    return out;
}

// The steps in `before` run ahead of the spies, so `changed`, `invoked` and `after` reflect only
// `operation`.
struct Case
{
    const char* name;
    std::vector<Operation> before;
    Operation operation;
    QList<int> changed;
    QList<int> invoked;
    int after;
    // What a restore right after the operation announces as invoked (empty:
    // nothing was kept).
    QList<int> restoreInvokes;
};

} // namespace

TEST(InputDeviceContext, AnnouncesChangesAndKeepsTheContextForRestore)
{
    // Example: "context set during text is kept instead" runs set(1), text, set(2) and then text.
    // The context moves from 2 to 4, so changed and invoked are both {4}. A restore then announces
    // 2, the context set during text, not the 1 from before it.
    const std::vector<Case> cases = {
        {"same context again", {set(1)}, set(1), {}, {1}, 1, {}},
        {"new context", {}, set(2), {2}, {2}, 2, {}},
        {"value outside the table is kept", {}, set(7), {7}, {7}, 7, {}},
        {"text from ptz", {set(1)}, text, {4}, {4}, 4, {1}},
        {"second text changes nothing", {set(1), text}, text, {}, {}, 4, {1}},
        {"restore gives ptz back", {set(1), text}, restore, {1}, {1}, 1, {}},
        {"second restore does nothing", {set(1), text, restore}, restore, {}, {}, 1, {}},
        {"text from text keeps text", {set(4)}, text, {}, {4}, 4, {4}},
        {"restore of kept text", {set(4), text}, restore, {}, {4}, 4, {}},
        {"context set during text is kept instead", {set(1), text, set(2)}, text, {4}, {4}, 4, {2}},
        {"id in wrong case is the default", {set(3)}, setId("PTZ"), {0}, {0}, 0, {}},
        {"id default", {set(3)}, setId("default"), {0}, {0}, 0, {}},
        {"id zoom", {}, setId("zoom"), {3}, {3}, 3, {}},
        {"restore with nothing kept", {set(2)}, restore, {}, {}, 2, {}},
    };
    // Each case gets a fresh context, so no kept value leaks from one row into the next.
    for (const Case& c : cases) {
        QInputDeviceContext context;
        for (const Operation& op : c.before)
            op(context);
        QSignalSpy changed(&context, &QInputDeviceContext::contextChanged);
        QSignalSpy invoked(&context, &QInputDeviceContext::setContextInvoked);
        c.operation(context);
        EXPECT_EQ(values(changed), c.changed) << c.name;
        EXPECT_EQ(values(invoked), c.invoked) << c.name;
        EXPECT_EQ(int(context.context()), c.after) << c.name;

        // Only the invoked spy is cleared; the restore's own emission is compared with
        // restoreInvokes, and the changed spy is not checked again.
        invoked.clear();
        context.restoreContext();
        EXPECT_EQ(values(invoked), c.restoreInvokes) << c.name;
    }
}

// A listener on contextChanged runs before the one on setContextInvoked, so it sees the new
// context first.
TEST(InputDeviceContext, ChangedComesBeforeInvoked)
{
    QInputDeviceContext context;
    QStringList order;
    QObject::connect(&context, &QInputDeviceContext::contextChanged, [&] { order << "changed"; });
    QObject::connect(&context, &QInputDeviceContext::setContextInvoked, [&] { order << "invoked"; });
    context.setContext(InputContextView);
    EXPECT_EQ(order, QStringList({"changed", "invoked"}));
}

// Values 5, 7 and -1 have no entry, so they map to id and name "default". contextFromId matches
// ids exactly: "Zoom" is not "zoom".
TEST(InputDeviceContext, NamesAndIds)
{
    QInputDeviceContext context;
    const struct
    {
        int value;
        const char* id;
        const char* name;
    } rows[] = {{0, "default", "default"}, {1, "ptz", "PTZ"},         {2, "view", "View"},
                {3, "zoom", "Zoom"},       {4, "text", "Text"},       {5, "default", "default"},
                {7, "default", "default"}, {-1, "default", "default"}};
    for (const auto& row : rows) {
        EXPECT_EQ(context.contextId(InputContext(row.value)), row.id) << row.value;
        EXPECT_EQ(context.contextName(InputContext(row.value)), row.name) << row.value;
    }
    EXPECT_EQ(context.contextFromId("text"), InputContextText);
    EXPECT_EQ(context.contextFromId("Zoom"), InputContextDefault);
    EXPECT_EQ(context.contextFromId(""), InputContextDefault);
}

// invokeMethod by name works only for slots or invokables. The three calls announce view (2), then
// text (4), then view again, which the text context had kept.
TEST(InputDeviceContext, SlotsAreReachableByName)
{
    QInputDeviceContext context;
    QSignalSpy invoked(&context, &QInputDeviceContext::setContextInvoked);
    EXPECT_TRUE(QMetaObject::invokeMethod(&context, "setContext", Q_ARG(QString, "view")));
    EXPECT_TRUE(QMetaObject::invokeMethod(&context, "setTemporaryTextContext"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&context, "restoreContext"));
    EXPECT_EQ(values(invoked), QList<int>({2, 4, 2}));
}
