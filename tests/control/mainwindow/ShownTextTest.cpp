// Texts from stored files shown in widgets: a name or address of megabytes is
// shown cut, quickly, while the document it came from keeps it whole.
#include "QXmlComboBox.h"
#include "QXmlMenu.h"
#include "QXmlTreeWidget.h"
#include "ShownText.h"

#include <QAction>
#include <QDomDocument>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

constexpr int kTenMegabytes = 10 * 1000 * 1000;
const QChar kEllipsis(0x2026);

// A value of `length` characters that starts with `start`.
QString longValue(const QString& start, int length)
{
    return start + QString(length - start.size(), QLatin1Char('x'));
}

// A root item holding one leaf whose text is `text`.
QDomDocument oneItem(const QString& text)
{
    QDomDocument document;
    QDomElement root = document.createElement("item");
    root.setAttribute("text", "Root");
    document.appendChild(root);
    QDomElement leaf = document.createElement("item");
    leaf.setAttribute("text", text);
    leaf.setAttribute("object", "layout.long");
    root.appendChild(leaf);
    return document;
}

// Every character the tree holds for display.
int shownCharacters(QTreeWidget* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        for (int column = 0; column < tree->columnCount(); ++column)
            count += (*it)->text(column).size();
    return count;
}

} // namespace

TEST(ShownTextTest, CutsLongTextsAndKeepsWhatWasNotEdited)
{
    const QString atLimit = longValue("a", ShownText::kMaxLength);
    const QString overLimit = atLimit + "b";
    // A surrogate pair (U+1F600) that the cut would split.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString pairAtCut = longValue("p", ShownText::kMaxLength - 2) + pair + "tail";
    const struct
    {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"empty", QString(), QString()},
        {"short", "Lobby", "Lobby"},
        {"at the limit", atLimit, atLimit},
        {"one over", overLimit, atLimit.left(ShownText::kMaxLength - 1) + kEllipsis},
        {"a pair at the cut", pairAtCut, pairAtCut.left(ShownText::kMaxLength - 2) + kEllipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, ShownText::cut(c.text));
        EXPECT_LE(ShownText::cut(c.text).size(), ShownText::kMaxLength);
        EXPECT_EQ(c.text, ShownText::kept(c.text, ShownText::cut(c.text))) << "left as shown: kept whole";
        EXPECT_EQ("edited", ShownText::kept(c.text, "edited"));
    }
}

// The known cases: a server address and a layout name of 10 MB, in the item
// XML widgets that list devices and layouts.
TEST(ShownTextTest, ItemXmlWidgetsShowTenMegabyteTextsCut)
{
    const struct
    {
        const char* name;
        QString value;
    } cases[] = {
        {"a server address of 10 MB", longValue("10.0.0.1", kTenMegabytes)},
        {"a layout name of 10 MB", longValue("Lobby ", kTenMegabytes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = ShownText::cut(c.value);
        ASSERT_TRUE(shown.endsWith(kEllipsis));
        ASSERT_TRUE(c.value.startsWith(shown.chopped(1)));
        const QDomDocument document = oneItem(c.value);

        QXmlComboBox combo(nullptr, nullptr);
        ASSERT_TRUE(combo.setContent(document.documentElement()));
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        EXPECT_EQ(shown, combo.itemText(0));
        EXPECT_EQ("layout.long", combo.objectAt(0));
        // What it laid out: the cut text, not the value.
        EXPECT_LE(shownCharacters(static_cast<QTreeWidget*>(combo.view())), ShownText::kMaxLength);
        EXPECT_LT(combo.sizeHint().width(), 4000);

        QXmlTreeWidget tree(nullptr, nullptr);
        tree.setColumnCount(2);
        ASSERT_TRUE(tree.setContent(document.documentElement(), false));
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        EXPECT_EQ(shown, tree.topLevelItem(0)->text(0));
        EXPECT_LE(shownCharacters(&tree), ShownText::kMaxLength);

        QXmlMenu menu(nullptr, nullptr);
        menu.setContent(document.documentElement());
        ASSERT_EQ(1, menu.actions().size());
        EXPECT_EQ(shown, menu.actions().at(0)->text());

        // The document the widgets were filled from, which is what gets
        // stored, still holds the whole value.
        EXPECT_EQ(c.value, document.documentElement().firstChildElement().attribute("text"));
    }
}
