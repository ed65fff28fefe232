// The item XML drop-down: quiet loading, the popup's width, choosing a nested
// item in the popup and stepping through its level with the keys, selection
// by object and the sample document.
#include "ItemXmlFixture.h"
#include "MetaObjectCheck.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "TestWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDomDocument>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char Items[] = R"(<item text="Root">
  <item text="Cameras" icon="folder">
    <item text="Camera 1" object="camera.D.1"/>
    <item text="Camera 2" object="camera.D.2"/>
    <item text="Camera 3" object="camera.D.3"/>
  </item>
  <item text="Live" object="LiveView"/>
  <item text="Logs" object="LogView"/>
</item>)";

// Each test gets a box loaded with Items, 200 pixels wide at its own hinted height, shown and
// exposed before the test body runs. Popups, clicks and key presses then act on a real window, and
// an ASSERT in SetUp stops the test if the content is refused.
class XmlComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = parseItemXml(Items);
        // The box is sized before content is loaded, so the width is fixed at 200 and only the
        // height comes from the empty box's hint.
        combo.resize(200, combo.sizeHint().height());
        ASSERT_TRUE(combo.setContent(document.documentElement()));
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    }
    // The tests rely on the box's view being the XML tree widget; static_cast makes no check at
    // run time.
    QXmlTreeWidget* tree() { return static_cast<QXmlTreeWidget*>(combo.view()); }

    QDomDocument document;
    QXmlComboBox combo{nullptr, nullptr};
};

} // namespace

// Loading with showRoot true and then false emits nothing, and no object is chosen. The box still
// lists three entries, with the first camera's object at index 1.
TEST_F(XmlComboBoxTest, LoadingIsQuietAndLeavesNoChoiceWhileTheFirstEntryShows)
{
    // The spy exists before both loads, so an emission from either one would count.
    QSignalSpy changed(&combo, &QXmlComboBox::currentItemChanged);
    ASSERT_TRUE(combo.setContent(document.documentElement(), true));
    ASSERT_TRUE(combo.setContent(document.documentElement(), false));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(combo.currentObject(), QString());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.objectAt(1), "camera.D.1");
    EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded()) << "the whole tree is expanded";
}

// The width hint is whichever is larger: 150, or the widest text's column hint plus 5.
TEST_F(XmlComboBoxTest, ThePopupIsAtLeast150WideOrAsWideAsItsTexts)
{
    QDomDocument narrow = parseItemXml(R"(<item><item text="a" object="x.a"/></item>)");
    ASSERT_TRUE(combo.setContent(narrow.documentElement()));
    // This is the precondition that the text "a" is narrower than the floor, so the hint rests on
    // 150.
    EXPECT_LT(combo.view()->sizeHintForColumn(0) + 5, 150);
    EXPECT_EQ(combo.sizeHint().width(), 150);
    // Even in a box shrunk to 60, the popup window is still at least 150 wide.
    combo.resize(60, combo.height());
    combo.showPopup();
    QWidget* popup = combo.view()->window();
    ASSERT_SOON(popup->isVisible(), 5000);
    EXPECT_GE(popup->width(), 150);
    combo.hidePopup();

    QDomDocument wide = parseItemXml(R"(<item><item text="Recording server at the north gate" object="x.y"/></item>)");
    ASSERT_TRUE(combo.setContent(wide.documentElement()));
    // The expected hint is derived the same way the box derives it, from the view's column hint
    // plus 5.
    const int expected = combo.view()->sizeHintForColumn(0) + 5;
    EXPECT_GT(expected, 150);
    EXPECT_EQ(combo.sizeHint().width(), expected);

    // A root whose child is no item is refused. Refused content empties the box, and the hint
    // falls back to the 150 floor.
    QDomDocument refused = parseItemXml("<item><other/></item>");
    EXPECT_FALSE(combo.setContent(refused.documentElement()));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.sizeHint().width(), 150);
}

// A name as long as the control shows one (a server's address, a camera's
// name from its server): the box asks for no more than 40 average characters
// beside its icon, and its popup stays on the screen with the name cut.
TEST_F(XmlComboBoxTest, ALongTextIsCutInTheBoxAndInAPopupOnTheScreen)
{
    // There are 256 wide characters, so the text is far beyond any cap.
    const QString longText(256, QLatin1Char('W'));
    QDomDocument wide = parseItemXml("<item><item text=\"" + longText + "\" object=\"x.y\"/></item>");
    ASSERT_TRUE(combo.setContent(wide.documentElement()));
    // As a worked example, an average width of 7, an icon 16 wide and an indentation of 20 give a
    // cap of 280 + 16 + 20 = 316 pixels.
    const int cap = 40 * combo.fontMetrics().averageCharWidth() + combo.iconSize().width() + tree()->indentation();
    EXPECT_LE(combo.sizeHint().width(), cap);
    EXPECT_LE(combo.minimumSizeHint().width(), cap);

    combo.showPopup();
    QWidget* popup = combo.view()->window();
    ASSERT_SOON(popup->isVisible(), 5000);
    // frameGeometry includes the window frame, so the whole popup must lie within the screen's
    // available area.
    EXPECT_TRUE(combo.screen()->availableGeometry().contains(popup->frameGeometry()))
        << popup->frameGeometry().width() << " wide";
    // The column is no wider than the list: the name ends in "…".
    EXPECT_LE(tree()->header()->sectionSize(0), tree()->viewport()->width());
    combo.hidePopup();
}

// The texts the style is asked to draw in a closed box.
class ComboLabelRecorder : public QProxyStyle
{
public:
    // Each label's current text is recorded before the call is passed on, so drawing itself is
    // unchanged.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ComboBoxLabel)
            if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option))
                drawn << box->currentText;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // The field is mutable because drawControl is const.
    mutable QStringList drawn;
};

// A server's address longer than the closed box has room for is drawn from
// its start and ends in "…" within the box's field; a short name is drawn
// whole.
TEST(XmlComboBox, TheClosedBoxCutsALongTextAtItsEndWithAnEllipsis)
{
    // The address is 9 + 120 + 23 = 152 characters, far more than a 220-wide box shows.
    const QString address = "recorder-" + QString(120, QLatin1Char('w')) + ".north-gate.example.com";
    QDomDocument document = parseItemXml("<item><item text=\"" + address
                                         + "\" icon=\"folder\" object=\"ovra.001\"/><item text=\"Gate\" object=\"ovra.002\"/></item>");
    ComboLabelRecorder style;
    QXmlComboBox box(nullptr, nullptr);
    box.setStyle(&style);
    ASSERT_TRUE(box.setContent(document.documentElement()));
    box.setIconSize(QSize(16, 16));
    // Row 0 is given an icon, so the label field loses the icon's width.
    box.setItemIcon(0, QIcon(QPixmap(16, 16)));
    box.setSelectedObject("ovra.001");
    box.resize(220, box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The record is cleared after exposure, so only the forced repaint's labels are checked, and
    // the last one is the newest.
    style.drawn.clear();
    box.repaint();
    ASSERT_FALSE(style.drawn.isEmpty());
    const QString shown = style.drawn.last();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its ellipsis, the drawn text is a non-empty prefix of the address, so it is cut at
    // the end, not the start.
    EXPECT_TRUE(shown.size() > 1 && address.startsWith(shown.chopped(1))) << shown.toStdString();
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    // The drawn text must fit the edit field less the icon width and the fixed 4 and 2 pixels.
    EXPECT_LE(box.fontMetrics().horizontalAdvance(shown), field.width() - box.iconSize().width() - 4 - 2);

    box.setSelectedObject("ovra.002");
    style.drawn.clear();
    box.repaint();
    ASSERT_FALSE(style.drawn.isEmpty());
    EXPECT_EQ(style.drawn.last().toStdString(), "Gate");
    // The box goes back to the application style before the test ends.
    box.setStyle(nullptr);
}

// Clicking the second camera's row closes the popup and shows that camera. The box then lists the
// cameras' level of three, and Key_Down moves to the third camera with exactly one signal.
TEST_F(XmlComboBoxTest, ANestedChoiceInThePopupShowsInTheBoxAndTheKeysStepThroughItsLevel)
{
    QSignalSpy changed(&combo, &QXmlComboBox::currentItemChanged);
    combo.showPopup();
    QWidget* popup = combo.view()->window();
    ASSERT_SOON(popup->isVisible(), 5000);
    // The row is found by its object attribute; an empty rectangle would mean it is not visible to
    // click.
    const QRect row = tree()->visualItemRect(tree()->itemByObject("camera.D.2"));
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_SOON(!popup->isVisible(), 5000);

    EXPECT_EQ(combo.currentText(), "Camera 2");
    EXPECT_EQ(combo.currentObject(), "camera.D.2");
    // A click may emit more than once, so only the last emission is checked.
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.last().at(0).toString(), "camera.D.2");
    EXPECT_EQ(combo.count(), 3) << "the box lists the chosen item's level";

    // The spy is cleared so that only the key press's emission counts.
    changed.clear();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), "Camera 3");
    EXPECT_EQ(combo.currentObject(), "camera.D.3");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "camera.D.3");
}

// At the top level, Key_Down moves from Live to Logs and reports Logs's object once.
TEST_F(XmlComboBoxTest, KeysAtTheTopLevelReportWhatTheBoxShows)
{
    combo.setSelectedObject("LiveView");
    ASSERT_EQ(combo.currentText(), "Live");
    QSignalSpy changed(&combo, &QXmlComboBox::currentItemChanged);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), "Logs");
    EXPECT_EQ(combo.currentObject(), "LogView");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "LogView");
}

// Choosing a new id emits once, while repeating the same id emits nothing. An unknown id keeps the
// current choice. An empty id clears the choice to index -1 and emits an empty string.
TEST_F(XmlComboBoxTest, SelectionByObjectReportsOnlyChanges)
{
    QSignalSpy changed(&combo, &QXmlComboBox::currentItemChanged);
    combo.setSelectedObject("camera.D.3");
    EXPECT_EQ(combo.currentText(), "Camera 3");
    EXPECT_EQ(combo.currentObject(), "camera.D.3");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "camera.D.3");

    combo.setSelectedObject("camera.D.3");
    EXPECT_EQ(changed.size(), 1) << "the same id changes nothing";

    combo.setSelectedObject("unknown.id");
    EXPECT_EQ(combo.currentText(), "Camera 3") << "an unknown id keeps the choice";
    EXPECT_EQ(combo.currentObject(), "camera.D.3");
    EXPECT_EQ(changed.size(), 1);

    combo.setSelectedObject("");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentObject(), QString());
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), QString());
}

// testWidget loads a sample whose two top-level entries include the chosen camera, listed second.
TEST(XmlComboBox, TheSampleListsTwoTopLevelEntriesAndChoosesTheCamera)
{
    QXmlComboBox combo(nullptr, nullptr);
    combo.testWidget();
    EXPECT_EQ(combo.currentObject(), "camera.DEVICE_ID.4");
    EXPECT_EQ(combo.currentText(), "C1 camera name");
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Folder 1");
    EXPECT_EQ(combo.itemText(1), "C1 camera name");
}

TEST(XmlComboBoxMetaObject, MembersAreInTheirPublishedOrder)
{
    // The meta-object's own methods must match in order, each by kind, access, signature,
    // parameter names and return type. Qt's moc registers a slot with a default argument a second
    // time without it, which is why setContent appears twice.
    expectOwnMethods(QXmlComboBox::staticMetaObject, {
        {QMetaMethod::Signal, QMetaMethod::Public, "currentItemChanged(QString)", {"object"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "testWidget()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setSelectedObject(QString)", {"object"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setContent(QDomElement,bool)", {"items", "showRoot"}, "bool"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setContent(QDomElement)", {"items"}, "bool"},
        {QMetaMethod::Slot, QMetaMethod::Private, "onItemActivated(int)", {"index"}, "void"},
    });
}
