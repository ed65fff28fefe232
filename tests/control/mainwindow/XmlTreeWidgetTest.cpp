// The item XML tree: what it accepts, item flags and fonts, finding items by
// object, its quiet filling, in-place renaming, the data of a drag, drops and
// their signals, and the per-row tool button.
#include "ItemXmlFixture.h"
#include "MetaObjectCheck.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "TestPixels.h"
#include "TestWait.h"

#include <QApplication>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The root folder holds a "Layouts" folder, whose "Group" has both an object and a child, and an
// "Other" item whose additionalText fills the second column.
const char Nested[] = R"(<item text="Root">
  <item text="Layouts" icon="folder">
    <item text="Layout A" object="layout.a"/>
    <item text="Layout B" object="layout.b"/>
    <item text="Group" object="layoutGroup.g">
      <item text="Layout C" object="layout.c"/>
    </item>
  </item>
  <item text="Other" object="camera.DEVICE_ID.4" additionalText="second"/>
</item>)";

// Exposes the drag data and lets drop events be handed in.
class Tree : public QXmlTreeWidget
{
public:
    // Both constructor arguments are null. The using-declaration makes currentDragData public so
    // tests can inspect what a drag would carry.
    Tree() : QXmlTreeWidget(nullptr, nullptr) {}
    using QXmlTreeWidget::currentDragData;
};

// Counts items at every depth, since QTreeWidgetItemIterator walks the whole tree depth-first,
// whereas topLevelItemCount sees only the first level.
int itemCount(QTreeWidget& tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++count;
    return count;
}

// itemByObject's result goes straight to visualItemRect, so the caller must name an object that
// exists and whose row is visible.
QPoint centreOf(QTreeWidget& tree, const QString& object)
{
    auto& xml = static_cast<QXmlTreeWidget&>(tree);
    return tree.visualItemRect(xml.itemByObject(object)).center();
}

// Records the drop signals in the order they came.
struct DropRecorder
{
    // Each signal appends one line with its arguments, so one QStringList comparison checks both
    // the order and the content of the drops.
    explicit DropRecorder(QXmlTreeWidget& tree)
    {
        QObject::connect(&tree, &QXmlTreeWidget::itemDroppedOnAnother,
                         [this](const QString& a, const QString& b) { calls << "onAnother " + a + " " + b; });
        QObject::connect(&tree, &QXmlTreeWidget::objectDropped,
                         [this](const QString& a) { calls << "dropped " + a; });
    }
    QStringList calls;
};

// The caller owns the returned data. Drag events do not take ownership of their QMimeData, so
// tests hold it in a unique_ptr.
QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// QAbstractItemView handles drags on its viewport, so the synthetic event goes there, offering
// copy or move. The result is whether the tree accepted entering at `at`.
bool sendEnter(QWidget* viewport, const QPoint& at, const QMimeData* data)
{
    QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

bool sendMove(QWidget* viewport, const QPoint& at, const QMimeData* data)
{
    // Acceptance of a move tells whether the position under `at` may take the drop.
    QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

void sendDrop(QWidget* viewport, const QPoint& at, const QMimeData* data)
{
    // A drop returns nothing here; its effect shows only in the signals a DropRecorder collects.
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The nested fixture, expanded, shown and taking drops as owners set it.
void showNested(Tree& tree)
{
    // At 300x300 there is room below the last row, which the drop test asserts is empty with
    // itemAt.
    tree.resize(300, 300);
    tree.setAcceptDrops(true);
    QDomDocument document = parseItemXml(Nested);
    // false keeps the root hidden, so "Layouts" and "Other" become the top-level items.
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));
    // Expanding every folder gives each row a real rectangle for the drop and pixel checks.
    tree.expandAll();
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
}

} // namespace

TEST(XmlTreeWidget, AcceptsOnlyItemElementsAtEveryDepthAndShowsTheRootOnRequest)
{
    // Each case holds a document, whether the root is shown, the expected result of setContent,
    // the top-level count and the count of items at every depth.
    struct Case
    {
        const char* xml;
        bool showRoot;
        bool accepted;
        int topLevel;
        int items;
    };
    const Case cases[] = {
        {R"(<item text="R"><item text="a" object="x.a"/><item text="b" object="x.b"/></item>)", false, true, 2, 2},
        {R"(<item text="R"><item text="a" object="x.a"/><item text="b" object="x.b"/></item>)", true, true, 1, 3},
        {R"(<item text="R"/>)", false, true, 0, 0},
        {R"(<item><item text="a"><item text="b"><node text="c"/></item></item></item>)", false, false, 0, 0},
        {R"(<item><item text="a"/><other text="b"/><item text="c"/></item>)", false, false, 0, 0},
        {R"(<root><item text="a"/></root>)", true, false, 0, 0},
        {R"(<root><item text="a"/></root>)", false, true, 1, 1},
    };
    // Each case first fills the tree with Nested, so a refused document must also clear the old
    // items. A "node" or "other" element at any depth refuses the whole document. A root named
    // "root" is refused when shown but accepted hidden, since only its children become items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Tree tree;
        QDomDocument old = parseItemXml(Nested);
        ASSERT_TRUE(tree.setContent(old.documentElement(), false));
        QDomDocument document = parseItemXml(QString::fromUtf8(c.xml));
        EXPECT_EQ(tree.setContent(document.documentElement(), c.showRoot), c.accepted);
        EXPECT_EQ(tree.topLevelItemCount(), c.topLevel);
        EXPECT_EQ(itemCount(tree), c.items) << "a refused document leaves the tree empty";
    }
}

TEST(XmlTreeWidget, FoldersAreItalicAndOnlyEnabledItemsWithObjectsSelectableDraggableAndEditableOnRequest)
{
    Tree tree;
    // A second column lets additionalText show in column 1. The one-column tree at the end shows
    // it is left out otherwise.
    tree.setColumnCount(2);
    QDomDocument document = parseItemXml(Nested);
    ASSERT_TRUE(tree.setContent(document.documentElement(), true));

    // With the root shown, topLevelItem(0) is the "Root" folder.
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QXmlTreeWidgetItem* layout = tree.itemByObject("layout.a");
    QXmlTreeWidgetItem* other = tree.itemByObject("camera.DEVICE_ID.4");
    ASSERT_TRUE(layout && other);
    EXPECT_EQ(root->type(), QTreeWidgetItem::UserType);
    // The values are Qt::ItemFlags. 32 is ItemIsEnabled alone, so a folder cannot be selected,
    // dragged or edited.
    EXPECT_EQ(int(root->flags()), 32);
    EXPECT_TRUE(root->font(0).italic());
    // 37 is ItemIsEnabled (32) | ItemIsDragEnabled (4) | ItemIsSelectable (1), given to an item
    // with an object.
    EXPECT_EQ(int(layout->flags()), 37);
    EXPECT_FALSE(layout->font(0).italic());
    EXPECT_EQ(layout->text(0), "Layout A");
    EXPECT_EQ(other->text(1), "second");
    // "Other" has no icon attribute, so its icon stays null.
    EXPECT_TRUE(other->icon(0).isNull());

    tree.setItemsTextEditable(true);
    // 39 is 37 plus ItemIsEditable (2).
    EXPECT_EQ(int(layout->flags()), 39);
    EXPECT_EQ(int(root->flags()), 32) << "folders are never editable";
    // Switching on a second time leaves 39, so the switch sets the bit rather than toggling it.
    tree.setItemsTextEditable(true);
    EXPECT_EQ(int(layout->flags()), 39);

    // After a refill the items are already editable, so the switch is remembered and applied to
    // new items as well.
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));
    EXPECT_EQ(int(tree.itemByObject("layout.a")->flags()), 39) << "new items follow the editing switch";
    tree.setItemsTextEditable(false);
    EXPECT_EQ(int(tree.itemByObject("layout.a")->flags()), 37);

    Tree oneColumn;
    ASSERT_TRUE(oneColumn.setContent(document.documentElement(), false));
    // With a single column the additionalText is not kept, so column 1 reads empty.
    EXPECT_EQ(oneColumn.itemByObject("camera.DEVICE_ID.4")->text(1), QString());
}

TEST(XmlTreeWidget, FindsItemsByObjectInIterationOrder)
{
    Tree tree;
    // "audio.D.1" appears twice: under a folder, and under C1, an item that has an object of its
    // own.
    QDomDocument document = parseItemXml(R"(<item>
      <item text="F"><item text="S1" object="audio.D.1"/></item>
      <item text="C1" object="camera.D.4"><item text="S1 again" object="audio.D.1"/></item>
    </item>)");
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));

    // With the root hidden, iteration order is F, S1, C1, "S1 again". F is a folder and reads
    // empty. Indices 4 and 5 lie past the four items and read empty too, as does -1 below.
    const QStringList objects = {"", "audio.D.1", "camera.D.4", "audio.D.1", "", ""};
    for (int n = 0; n < objects.size(); ++n)
        EXPECT_EQ(tree.objectAt(n), objects.at(n)) << n;
    EXPECT_EQ(tree.objectAt(-1), QString());

    // itemByObject returns the first match in that order, so the S1 under the folder wins over the
    // one under C1.
    EXPECT_EQ(tree.itemByObject("audio.D.1")->text(0), "S1") << "the first in depth-first order";
    EXPECT_EQ(tree.itemByObject("audio.d.1"), nullptr) << "ids are case-sensitive";
    EXPECT_EQ(tree.itemByObject("nothing"), nullptr);

    struct Case
    {
        QString object;
        bool found;
        QString current;
    };
    // An unknown object returns false and keeps the current item. An empty object returns true and
    // clears the current item, which is why currentItem is null after the loop.
    const Case cases[] = {
        {"camera.D.4", true, "camera.D.4"},
        {"nothing", false, "camera.D.4"},
        {"audio.D.1", true, "audio.D.1"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.setCurrentObject(c.object), c.found) << c.object.toStdString();
        EXPECT_EQ(tree.currentObject(), c.current) << c.object.toStdString();
    }
    EXPECT_EQ(tree.currentItem(), nullptr);
}

TEST(XmlTreeWidget, FillingIsQuietAndLaterChangesReportTheObjectOrEmptyForFolders)
{
    Tree tree;
    QDomDocument document = parseItemXml(Nested);
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));
    // The spy starts after the first fill, so only the explicit selections are counted.
    QSignalSpy changed(&tree, &QXmlTreeWidget::currentItemChanged);
    tree.setCurrentObject("layout.b");
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the new current item's object string, not the item.
    EXPECT_EQ(changed.takeFirst().at(0).toString(), "layout.b");

    // Filling away a current item, refused or not, reports nothing.
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));
    tree.setCurrentObject("layout.b");
    changed.clear();
    // The "bad" element gets the document refused. The tree is still emptied, which drops the
    // current item without a signal.
    QDomDocument refused = parseItemXml(R"(<item><item text="a" object="x.a"/><bad/></item>)");
    EXPECT_FALSE(tree.setContent(refused.documentElement(), false));
    // Refilling with the root shown emits nothing either, though the tree was refilled.
    EXPECT_TRUE(tree.setContent(document.documentElement(), true));
    EXPECT_EQ(changed.size(), 0);

    // Making the root folder current still emits, with an empty string.
    tree.setCurrentItem(tree.topLevelItem(0));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toString(), QString()) << "a folder has no object";
}

TEST(XmlTreeWidget, AnInPlaceRenameReportsTheObjectAndTheNewText)
{
    Tree tree;
    QDomDocument document = parseItemXml(Nested);
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));
    tree.expandAll();
    // Editing is on before the tree shows, so layout items carry ItemIsEditable when editItem
    // opens an editor.
    tree.setItemsTextEditable(true);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy edited(&tree, &QXmlTreeWidget::itemTextEdited);

    // Changing flags makes QTreeWidget emit itemChanged. The tree must not turn that into
    // itemTextEdited.
    tree.setItemsTextEditable(false);
    tree.setItemsTextEditable(true);
    EXPECT_EQ(edited.size(), 0) << "switching the flags reports no edit";

    tree.editItem(tree.itemByObject("layout.b"), 0);
    // While editing lasts, the editor is a QLineEdit child of the viewport.
    QLineEdit* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Renamed");
    // Return commits the edit. The signal may come later, so it is awaited for up to 5000 ms.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ_SOON(1, edited.size(), 5000);
    EXPECT_EQ(edited.at(0).at(0).toString(), "layout.b");
    EXPECT_EQ(edited.at(0).at(1).toString(), "Renamed");
}

TEST(XmlTreeWidget, ADragCarriesExactlyTheCurrentObjectIdAsPlainText)
{
    Tree tree;
    QDomDocument document = parseItemXml(Nested);
    ASSERT_TRUE(tree.setContent(document.documentElement(), false));
    // With no current item there is nothing to drag, so null comes back rather than empty data.
    EXPECT_EQ(tree.currentDragData(), nullptr) << "no current item";

    tree.setCurrentObject("layoutGroup.g");
    // The caller owns the returned data.
    std::unique_ptr<QMimeData> data(tree.currentDragData());
    ASSERT_NE(data, nullptr);
    // The data holds only text/plain, whose text is the object id itself.
    EXPECT_EQ(data->formats(), QStringList{"text/plain"});
    EXPECT_EQ(data->text(), "layoutGroup.g");

    // A current folder gives null as well.
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_EQ(tree.currentDragData(), nullptr) << "folders are not dragged";
}

TEST(XmlTreeWidget, DropsReportTheTargetFirstAndTheDroppedObjectAlways)
{
    Tree tree;
    ASSERT_NO_FATAL_FAILURE(showNested(tree));
    QWidget* viewport = tree.viewport();
    const QPoint onB = centreOf(tree, "layout.b");
    // With the root hidden, topLevelItem(0) is the "Layouts" folder.
    const QPoint onFolder = tree.visualItemRect(tree.topLevelItem(0)).center();
    // The point lies 5 px above the viewport's bottom edge, below the last row.
    const QPoint empty(10, viewport->height() - 5);
    ASSERT_EQ(tree.itemAt(empty), nullptr);

    DropRecorder recorder(tree);
    std::unique_ptr<QMimeData> a(textData("layout.a"));
    EXPECT_TRUE(sendEnter(viewport, onB, a.get()));
    EXPECT_TRUE(sendMove(viewport, onB, a.get()));
    sendDrop(viewport, onB, a.get());
    // A drop on another item first emits itemDroppedOnAnother, with the dropped object and then
    // the target's object, and then objectDropped.
    EXPECT_EQ(recorder.calls, QStringList({"onAnother layout.a layout.b", "dropped layout.a"}));

    recorder.calls.clear();
    EXPECT_TRUE(sendEnter(viewport, empty, a.get()));
    // Entering is accepted, but a move over empty space or a folder is refused while drop-anywhere
    // is off.
    EXPECT_FALSE(sendMove(viewport, empty, a.get())) << "empty space takes drops only when set to";
    EXPECT_FALSE(sendMove(viewport, onFolder, a.get())) << "nor does a folder";
    sendDrop(viewport, empty, a.get());
    // A drop on empty space still arrives and reports only objectDropped.
    EXPECT_EQ(recorder.calls, QStringList({"dropped layout.a"}));

    // Text that names no item of the tree: refused unless drops may land
    // anywhere, and then only reported as dropped.
    recorder.calls.clear();
    std::unique_ptr<QMimeData> foreign(textData("action.unknown"));
    // Entering is refused for text naming no item's object, and for data with no text at all.
    EXPECT_FALSE(sendEnter(viewport, onB, foreign.get()));
    auto* noText = new QMimeData;
    noText->setData("application/x-other", "x");
    std::unique_ptr<QMimeData> holder(noText);
    EXPECT_FALSE(sendEnter(viewport, onB, noText));
    // With drop-anywhere on, unknown text and empty space are accepted, but data without text is
    // still refused.
    tree.setDropAnywhere(true);
    EXPECT_TRUE(sendEnter(viewport, onB, foreign.get()));
    EXPECT_TRUE(sendMove(viewport, empty, foreign.get()));
    EXPECT_FALSE(sendEnter(viewport, onB, noText));
    sendDrop(viewport, onB, foreign.get());
    // An unknown object dropped on layout.b gives no itemDroppedOnAnother, only objectDropped.
    EXPECT_EQ(recorder.calls, QStringList({"dropped action.unknown"}));
    // layout.a still exists with its flags unchanged after being dropped, so moving is left to
    // whoever receives the signals.
    EXPECT_EQ(int(tree.itemByObject("layout.a")->flags()), 37) << "the tree moves nothing itself";
}

TEST(XmlTreeWidget, TheDropIndicatorIsALineInTheTextColourUnderTheTargetRow)
{
    Tree tree;
    ASSERT_NO_FATAL_FAILURE(showNested(tree));
    const QRect row = tree.visualItemRect(tree.itemByObject("layout.b"));
    // The probe sits on the bottom line of layout.b's row, 4 px left of its right end, where the
    // indicator line is drawn.
    const QPoint probe(row.right() - 4, row.bottom());
    const QColor text = tree.palette().color(QPalette::Text);

    std::unique_ptr<QMimeData> a(textData("layout.a"));
    ASSERT_TRUE(sendEnter(tree.viewport(), row.center(), a.get()));
    // grab renders the viewport itself, so the check reads the widget's own painting.
    QImage marked = tree.viewport()->grab().toImage();
    EXPECT_TRUE(pixelNear(marked, probe, text, 40));
    saveTestImageOnFailure(marked, "marked");

    // A drag-leave removes the indicator, so the same pixel should no longer match the text
    // colour.
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree.viewport(), &leave);
    QImage unmarked = tree.viewport()->grab().toImage();
    EXPECT_FALSE(pixelNear(unmarked, probe, text, 40));
    saveTestImageOnFailure(unmarked, "unmarked");
}

TEST(XmlTreeWidget, TheToolButtonSitsSquareAtTheHoveredRowsEndAndReportsThatRow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The 30 px margins leave a strip of the window outside the tree, where a mouse move counts as
    // leaving it.
    layout->setContentsMargins(30, 30, 30, 30);
    auto* tree = new Tree;
    layout->addWidget(tree);
    window.resize(360, 360);
    QDomDocument document = parseItemXml(Nested);
    ASSERT_TRUE(tree->setContent(document.documentElement(), false));
    tree->expandAll();
    auto* button = new QToolButton;
    tree->setToolButton(button);
    // setToolButton reparents the button to the tree.
    EXPECT_EQ(button->parentWidget(), tree);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The button shows only while a row is hovered, so it is hidden right after the window shows.
    EXPECT_FALSE(button->isVisible());

    QSignalSpy clicked(tree, &QXmlTreeWidget::toolButtonClicked);
    QSignalSpy rightClicked(tree, &QXmlTreeWidget::itemRightClicked);
    const QRect row = tree->visualItemRect(tree->itemByObject("layout.c"));
    QTest::mouseMove(tree->viewport(), row.center());
    ASSERT_SOON(button->isVisible(), 5000);
    // The expected rectangle is a square of the row's height, flush with the row's right end,
    // shifted from viewport to tree coordinates. For example, a row with right edge 279 and height
    // 20 gives x 260 to 279.
    const QRect expected = QRect(QPoint(row.right() - row.height() + 1, row.top()), row.bottomRight())
                               .translated(tree->viewport()->geometry().topLeft());
    EXPECT_EQ(button->geometry(), expected);
    EXPECT_EQ(button->width(), button->height());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    // The click reports the hovered row's object, layout.c.
    EXPECT_EQ(clicked.at(0).at(0).toString(), "layout.c");

    // A right click on a row reports that row's object, whether or not the button is there.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, centreOf(*tree, "layout.a"));
    ASSERT_EQ(rightClicked.size(), 1);
    EXPECT_EQ(rightClicked.at(0).at(0).toString(), "layout.a");

    // (5,5) lies in the window's margin, outside the tree.
    QTest::mouseMove(&window, QPoint(5, 5));
    ASSERT_SOON(!button->isVisible(), 5000);

    QTest::mouseMove(tree->viewport(), row.center());
    ASSERT_SOON(button->isVisible(), 5000);
    // A resize hides the button at once, before any new hover.
    tree->resize(tree->width() - 20, tree->height());
    EXPECT_FALSE(button->isVisible()) << "a resize hides it";

    QPointer<QToolButton> old(button);
    // Setting null deletes the old button, since the tree had become its parent.
    tree->setToolButton(nullptr);
    EXPECT_TRUE(old.isNull()) << "the tree owned the button";
}

TEST(XmlTreeWidgetMetaObject, MembersAreInTheirPublishedOrder)
{
    // The list gives the expected signals and slots in order, each with its access, signature,
    // parameter names and return type.
    expectOwnMethods(QXmlTreeWidget::staticMetaObject, {
        {QMetaMethod::Signal, QMetaMethod::Public, "currentItemChanged(QString)", {"object"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "itemTextEdited(QString,QString)", {"object", "text"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "itemDroppedOnAnother(QString,QString)",
         {"droppedObject", "anotherObject"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "objectDropped(QString)", {"object"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "itemRightClicked(QString)", {"object"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "toolButtonClicked(QString)", {"object"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setItemsTextEditable(bool)", {"editable"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "onCurrentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)",
         {"current", "previous"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "onItemChanged(QTreeWidgetItem*,int)", {"item", "column"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "onToolButtonClicked()", {}, "void"},
    });
    // propertyCount equal to propertyOffset means QXmlTreeWidget declares no Q_PROPERTY of its
    // own.
    EXPECT_EQ(QXmlTreeWidget::staticMetaObject.propertyCount(), QXmlTreeWidget::staticMetaObject.propertyOffset());
}
