// The message pop-up under the test display: what it shows for a message, a
// count and an action, closing, its painting, and the place it keeps when
// dragged or when its stored place lies off every screen.
#include "QIconManager.h"
#include "QMessageDialog.h"
#include "RootServiceFixture.h"
#include "TestPixels.h"
#include "TestSources.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace {

class MessageDialogTest : public RootServiceTest
{
protected:
    // Runs the base set-up first so m_kov exists, then initialises the icon manager against it and
    // stores it in both the iconManager and icons part slots; dialogs made later in a test can
    // then find their icons.
    void SetUp() override
    {
        RootServiceTest::SetUp();
        m_icons.init(&m_kov);
        m_kov.parts.iconManager = &m_icons;
        m_kov.parts.icons = &m_icons;
    }

    // Each call builds a new dialog wired to the test message source, owned by the caller.
    // Destroying it is the step the place tests rely on to find the position written to settings.
    std::unique_ptr<QMessageDialog> makeDialog()
    {
        return std::make_unique<QMessageDialog>(&m_kov, &m_center);
    }
    // Reads the place written under the alertMessages group; with nothing stored, toPoint gives a
    // null point.
    QPoint storedPosition() { return local("alertMessages")->value("position").toPoint(); }

    // Takes the first QLabel child found, and relies on that being the message text even when an
    // action lends a label of its own.
    static QLabel* label(QMessageDialog& dialog) { return dialog.findChild<QLabel*>(); }
    // The widgets of the dialog's row, left to right.
    static QList<QWidget*> row(QMessageDialog& dialog)
    {
        QList<QWidget*> widgets;
        // A missing or non-horizontal layout gives an empty list instead of a crash, and spacer
        // items would show up as null entries.
        auto* layout = qobject_cast<QHBoxLayout*>(dialog.layout());
        for (int i = 0; layout && i < layout->count(); ++i)
            widgets << layout->itemAt(i)->widget();
        return widgets;
    }

    QIconManager m_icons;
    // Test double of the message center: its signals drive the dialog, and nextCalls counts how
    // often the dialog asked for the next message.
    MessageSource m_center;
};

} // namespace

TEST_F(MessageDialogTest, ShowsTheMessageTheCountAndTheAction)
{
    auto dialog = makeDialog();
    EXPECT_EQ(QString("messageDialog"), dialog->objectName());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Qt::Tool, dialog->windowType());

    // A count of 3 with one message on show leaves 2, so the label gets the italic remainder.
    emit m_center.messageCountChanged(3);
    emit m_center.currentMessageChanged("Door open", nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QString("Door open<i> (2 messages left)</i>"), label(*dialog)->text());
    const QList<QWidget*> plain = row(*dialog);
    ASSERT_EQ(2, plain.size());
    EXPECT_EQ(label(*dialog), plain.at(0));
    auto* close = qobject_cast<QPushButton*>(plain.at(1));
    ASSERT_NE(nullptr, close);
    EXPECT_TRUE(close->isFlat());
    EXPECT_TRUE(close->text().isEmpty());
    // Equal cache keys show the button uses the same icon data the manager hands out for "close".
    EXPECT_EQ(m_icons.icon("close", 0).cacheKey(), close->icon().cacheKey());

    // With a count of 1 only the current message exists, so no remainder is appended.
    emit m_center.messageCountChanged(1);
    EXPECT_EQ(QString("Door open"), label(*dialog)->text());

    // An action puts its button between the text and the close button.
    QAction action("Show camera");
    emit m_center.currentMessageChanged("Motion", &action);
    const QList<QWidget*> withAction = row(*dialog);
    ASSERT_EQ(3, withAction.size());
    auto* button = qobject_cast<QToolButton*>(withAction.at(1));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(&action, button->defaultAction());
    EXPECT_EQ(close, withAction.at(2));

    // A widget action lends its own widget, and gets it back.
    QWidgetAction widgetAction(nullptr);
    auto* own = new QLabel("own widget");
    widgetAction.setDefaultWidget(own);
    // The empty text is paired with an action here, and the dialog stays visible. The later empty
    // text without an action is the case that hides it.
    emit m_center.currentMessageChanged(QString(), &widgetAction);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(label(*dialog)->text().isEmpty());
    ASSERT_EQ(3, row(*dialog).size());
    EXPECT_EQ(own, row(*dialog).at(1));

    // Closing asks the center for the next message; none is left.
    QTest::mouseClick(close, Qt::LeftButton);
    // The click asks the center once for the next message. Because the double emits nothing back,
    // the row drops to label and close and the window hides.
    EXPECT_EQ(1, m_center.nextCalls);
    EXPECT_EQ(2, row(*dialog).size());
    EXPECT_FALSE(dialog->isVisible());
    // The lent widget comes out of the dialog again with no parent, so the QWidgetAction that owns
    // it can still delete it.
    EXPECT_EQ(nullptr, own->parent());

    // A left double click closes too.
    emit m_center.currentMessageChanged("Again", nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // (3,3) lies inside the window but away from the row's buttons, so the double click reaches
    // the dialog itself.
    QTest::mouseDClick(dialog.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(2, m_center.nextCalls);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MessageDialogTest, PaintsItsBandsAndFrame)
{
    auto dialog = makeDialog();
    emit m_center.currentMessageChanged("Input 3 active", nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // RGB32 drops alpha, so the exact comparisons below look at colour only.
    const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    // Above 12 rows, the top probes (rows 2 and 4) and the bottom probes (h-3 and h-5) cannot fall
    // on the same rows.
    ASSERT_GT(h, 12);
    struct Probe
    {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    const Probe probes[] = {
        {"top band", {w / 2, 2}, QColor::fromHsv(45, 211, 211, 255).rgb()},
        {"top band, left", {3, 4}, QColor::fromHsv(45, 211, 211, 255).rgb()},
        {"bottom band", {w / 2, h - 3}, qRgb(0, 0, 0)},
        {"bottom band, first row", {w / 2, h - 5}, qRgb(0, 0, 0)},
        {"left frame", {0, h / 2}, qRgb(0, 0, 0)},
        {"right frame", {w - 1, h / 2}, qRgb(0, 0, 0)},
    };
    // A tolerance of 0 demands the exact colour.
    for (const Probe& probe : probes)
        EXPECT_TRUE(pixelNear(picture, probe.at, QColor(probe.colour), 0)) << probe.what;
    // Inside the frame, beside the text, the window's own ground shows.
    EXPECT_NE(qRgb(0, 0, 0), picture.pixel(2, h / 2));
    saveTestImageOnFailure(picture, "pop-up");
}

TEST_F(MessageDialogTest, KeepsTheDraggedPlaceForTheNextStart)
{
    QPoint dragged;
    {
        auto dialog = makeDialog();
        emit m_center.currentMessageChanged("Drag me", nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->move(200, 150);
        // Window moves go through the window system, so the test waits up to ten seconds for the
        // place to settle before dragging.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->pos() == QPoint(200, 150); }, 10000));

        QWindow* window = dialog->windowHandle();
        // Pressing at (10,10) and moving to (60,40) is a shift of 50 by 30, which takes the window
        // from 200,150 to 250,180.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(window, QPoint(60, 40));
        dragged = QPoint(250, 180);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->pos() == dragged; }, 10000))
            << dialog->pos().x() << "," << dialog->pos().y();
        // The pointer lets go where it is: 10, 10 inside the moved window.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(QPoint(260, 190)));
        QCoreApplication::processEvents();
        EXPECT_EQ(dragged, dialog->pos());

        // Hiding stores the place.
        emit m_center.currentMessageChanged(QString(), nullptr);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dragged, storedPosition());
    }

    auto next = makeDialog();
    // The new dialog reads the stored place while it is built: its pos already equals the dragged
    // point before it is ever shown.
    EXPECT_EQ(dragged, next->pos());
    emit m_center.currentMessageChanged("Here again", nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->pos() == dragged; }, 10000));
}

TEST_F(MessageDialogTest, AStoredPlaceOffEveryScreenIsMovedBackOn)
{
    // 5000,4000 is expected to lie outside every screen of the test display.
    local("alertMessages")->setValue("position", QPoint(5000, 4000));
    auto dialog = makeDialog();
    emit m_center.currentMessageChanged("A monitor was removed", nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The whole frame, not just the origin, must end up inside the primary screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(dialog->frameGeometry()); }, 10000))
        << "the pop-up is not on the screen";
    // Destroyed, it keeps the place it was moved to.
    const QPoint shown = dialog->pos();
    dialog.reset();
    // Destruction writes the corrected place, not the stored off-screen one.
    EXPECT_EQ(shown, storedPosition());
}
