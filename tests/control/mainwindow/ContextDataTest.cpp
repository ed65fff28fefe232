// The context of views and cells (two layers of values, the stream choice
// applied to channel names) and the item XML search.
#include "ItemXml.h"
#include "ObjectIdPrefix.h"
#include "QContextData.h"

#include <QDomDocument>

#include <gtest/gtest.h>

TEST(ContextData, OwnValuesHideTheDefaultsAndUnsetKeysReadAsUnset)
{
    // With nothing set, window reads empty, the archive values -1, and value() falls back to the
    // default it is given.
    const QContextData empty;
    EXPECT_EQ(empty.window(), QString());
    EXPECT_EQ(empty.archiveMode(), -1);
    EXPECT_EQ(empty.archiveNumber(), -1);
    EXPECT_TRUE(empty.toHash().isEmpty());
    EXPECT_EQ(empty.value("winnum", 7).toInt(), 7);

    // The constructor's hash is the defaults layer; setters write own values on top of it.
    QContextData context({{"window", "window1"}, {"archmode", 0}, {"winnum", 1}});
    context.setArchiveMode(1);
    EXPECT_EQ(context.archiveMode(), 1);
    const QVariantHash merged = context.toHash();
    EXPECT_EQ(merged.value("window").toString(), "window1");
    EXPECT_EQ(merged.value("archmode").toInt(), 1);
    EXPECT_EQ(merged.value("winnum").toInt(), 1);
    // Setting -1 drops the own value rather than storing it, so the default 0 reads again.
    context.setArchiveMode(-1);
    EXPECT_EQ(context.archiveMode(), 0) << "the default shows through again";

    context.setWindow("window2");
    context.setWindowNumber(2);
    context.setArchiveNumber(3);
    EXPECT_EQ(context.window(), "window2");
    EXPECT_EQ(context.value("winnum").toInt(), 2);
    EXPECT_EQ(context.archiveNumber(), 3);
    // An empty window and -1 likewise remove own values: the defaults return and values() ends
    // empty.
    context.setWindow(QString());
    context.setWindowNumber(-1);
    context.setArchiveNumber(-1);
    EXPECT_EQ(context.window(), "window1");
    EXPECT_EQ(context.value("winnum").toInt(), 1);
    EXPECT_EQ(context.archiveNumber(), -1);
    EXPECT_TRUE(context.values().isEmpty());

    // A copy is independent.
    QContextData copy = context;
    // Replacing both layers of the copy leaves the original's defaults in place.
    copy.setValues({{"window", "window9"}});
    copy.setDefaults({});
    EXPECT_EQ(copy.toHash(), QVariantHash({{"window", "window9"}}));
    EXPECT_EQ(context.window(), "window1");
}

TEST(ContextData, ResolvesChannelNamesToTheContextsStreamChoice)
{
    struct Case
    {
        QVariantHash defaults;
        QVariantHash own;
        const char* object;
        const char* expected;
    };
    // Each case is defaults, own values, name and result; in the first, archmode 1 with archnum 2
    // turns live.0 into arch.2.
    const Case cases[] = {
        {{{"archmode", 1}, {"archnum", 2}}, {}, "video.live.0.a.b.3", "video.arch.2.a.b.3"},
        {{{"archmode", 0}}, {}, "video.arch.2.a.b.3", "video.live.0.a.b.3"},
        // Archive without a player number takes the default player.
        {{{"archmode", 1}}, {}, "video.live.0.a.b.3", "video.arch.0.a.b.3"},
        {{{"archmode", 0}, {"archnum", 1}}, {{"archmode", 1}}, "audio.live.0.ovra.001.0", "audio.arch.1.ovra.001.0"},
        // No choice: the name only gets its numbers in decimal.
        {{}, {}, "video.arch.02.a.b.03", "video.arch.2.a.b.3"},
        {{{"archmode", 5}}, {}, "video.arch.2.a.b.3", "video.arch.2.a.b.3"},
        // Not a channel address: passed through.
        {{{"archmode", 1}}, {}, "video.live.0.a.3", "video.live.0.a.3"},
        {{{"archmode", 1}}, {}, "video.live.0.a.b.-1", "video.live.0.a.b.-1"},
        {{{"archmode", 0}}, {}, "layout.1234", "layout.1234"},
        {{{"archmode", 0}}, {}, ".live.0.a.b.3", ".live.0.a.b.3"},
    };
    // archmode 5 changes nothing, and a name with too few parts, a negative last number or an
    // empty first part passes through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        QContextData context(c.defaults);
        // In the fourth case the own archmode 1 wins over the default 0, while archnum 1 still
        // comes from the defaults.
        context.setValues(c.own);
        EXPECT_EQ(context.resolveObject(c.object), c.expected);
    }
}

TEST(ItemXml, FindsTheFirstMatchDepthFirstAndOnlyOneLevelDownWithoutRecursion)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<item object='root' text='r'>"
        "  <item text='group'>"
        "    <item object='deep' text='first deep'/>"
        "    <leaf object='x' text='first x'/>"
        "  </item>"
        "  <item object='x' text='second x'/>"
        "  <item object='deep' text='shallow deep'/>"
        "</item>")));
    // The tree holds x and deep both inside the group and as direct children of the root, and one
    // x is a leaf element, not an item.
    const QDomElement root = document.documentElement();
    struct Case
    {
        const char* attribute;
        const char* value;
        bool recursive;
        const char* expectedText; // empty: no match
    };
    // Without recursion only the root and its direct children are tried, so the nested 'first
    // deep' text is missed; with it the search goes depth-first, so the group's children beat
    // later siblings.
    const Case cases[] = {
        {"object", "root", false, "r"},
        {"object", "x", false, "second x"},
        {"object", "x", true, "first x"},
        {"object", "deep", true, "first deep"},
        {"object", "deep", false, "shallow deep"},
        {"text", "first deep", false, ""},
        {"text", "first deep", true, "first deep"},
        {"object", "missing", true, ""},
        {"icon", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value + (c.recursive ? " recursive" : ""));
        const QDomElement found = findXmlElement(root, c.attribute, c.value, c.recursive);
        EXPECT_EQ(found.attribute("text"), c.expectedText);
        // A null result is expected exactly where no text is.
        EXPECT_EQ(found.isNull(), QString(c.expectedText).isEmpty());
    }
    // findXmlItem matches on object like the recursive object case, and a null root yields null.
    EXPECT_EQ(findXmlItem(root, "x", true).attribute("text"), "first x");
    EXPECT_TRUE(findXmlItem(QDomElement(), "x", true).isNull());
}

TEST(ObjectIdPrefix, IsThePartBeforeTheFirstDot)
{
    // A name with no dot is its own prefix; a leading dot gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"video.live.0.a.b.3", "video"}, {"LogView", "LogView"}, {".x", ""}, {"", ""}, {"layout.", "layout"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objectIdPrefix(c.first), c.second) << c.first;
}
