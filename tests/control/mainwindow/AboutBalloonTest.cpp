// The about box with the built-in branding, and the balloon hint: where it
// shows, its outline, mask and wrapping.
#include "ControlResources.h"
#include "QAboutDialog.h"
#include "QBalloonToolTip.h"
#include "QDealerData.h"
#include "TestKov.h"
#include "TestPixels.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStaticText>
#include <QTest>

#include <gtest/gtest.h>

TEST(AboutDialog, ShowsTheLogoAndThreeCentredBrandingLinesAtAFixedSize)
{
    // The resources go in before the dealer data is made, and its logo must not be null just
    // below.
    registerControlResources();
    QDealerData dealers;
    TestKov kov;
    // Both parts point at the one dealer object, so the dialog gets the same logo and strings
    // through either.
    kov.parts.dealerData = &dealers;
    kov.parts.dealers = &dealers;
    ASSERT_FALSE(dealers.logo().isNull());

    QAboutDialog dialog(&kov, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "About...");
    auto* logo = dialog.findChild<QLabel*>("pixmapLabel");
    auto* info = dialog.findChild<QLabel*>("infoLabel");
    ASSERT_TRUE(logo && info);
    const QPixmap shown = logo->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage(), dealers.logo().toImage());

    const QString text = info->text();
    EXPECT_FALSE(text.contains('{')) << text.toStdString();
    // One centred paragraph for each of the three branding lines checked next.
    EXPECT_EQ(text.count("align=\"center\""), 3);
    for (const QString& line : {dealers.longName(), dealers.string("about"), dealers.string("url")}) {
        EXPECT_FALSE(line.isEmpty());
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Equal minimum and maximum sizes pin the dialog to one size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    dialog.findChild<QPushButton*>("okPushButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(BalloonToolTip, HangsFromItsTailTipAndIsAYellowBalloonInABlackOutline)
{
    QBalloonToolTip balloon(nullptr);
    EXPECT_TRUE(balloon.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(balloon.size(), QSize(250, 110));
    balloon.setText("<b>Hint</b>");
    balloon.showAt(QPoint(500, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));
    // The tail tip lands on the given point: 500 minus the 250-pixel width gives x 250, and y
    // stays 300.
    EXPECT_EQ(balloon.pos(), QPoint(250, 300));

    const QRegion mask = balloon.mask();
    // Points are in the balloon's own coordinates: the tail sits near the top right, the body
    // below it.
    EXPECT_TRUE(mask.contains(QPoint(246, 8))) << "the tail";
    EXPECT_FALSE(mask.contains(QPoint(5, 5))) << "beside the tail";
    EXPECT_FALSE(mask.contains(QPoint(0, 109))) << "outside a rounded corner";
    EXPECT_TRUE(mask.contains(QPoint(125, 70)));

    const QImage image = balloon.grab().toImage();
    // The outline gets a wider colour tolerance (60) than the fill (8).
    EXPECT_TRUE(pixelNear(image, QPoint(125, 90), Qt::yellow, 8));
    EXPECT_TRUE(pixelNear(image, QPoint(125, 109), Qt::black, 60)) << "the outline's bottom edge";
    EXPECT_TRUE(pixelNear(image, QPoint(0, 70), Qt::black, 60)) << "the outline's left edge";
    saveTestImageOnFailure(image, "balloon");
    balloon.close();
}

TEST(BalloonToolTip, LongTextWrapsInsideTheBalloon)
{
    QBalloonToolTip balloon(nullptr);
    balloon.setText("Choose <b>Enter administrator mode</b> from the main menu to switch to administrator "
                    "mode. You can modify application settings only when in administrator mode.");
    balloon.showAt(QPoint(600, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));
    const QImage image = balloon.grab().toImage();
    saveTestImageOnFailure(image, "wrapped");

    // Text is dark on yellow: find the rows and columns that hold any.
    auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    int lines = 0;
    bool inLine = false;
    // Rows 40 to 104 and columns 10 to 239 are scanned; a line is counted each time a row with
    // dark pixels follows a blank one.
    for (int y = 40; y < 105; ++y) {
        bool any = false;
        for (int x = 10; x < 240; ++x)
            any = any || dark(x, y);
        lines += any && !inLine;
        inLine = any;
    }
    EXPECT_GE(lines, 3) << "the text wraps onto several lines";
    // Columns 241 to 246 lie past the text area's right end at 240 and left of the balloon's
    // 250-pixel edge; any dark pixel there means the text overran.
    for (int y = 41; y < 105; ++y) {
        for (int x = 241; x < 247; ++x)
            ASSERT_FALSE(dark(x, y)) << "text right of the 230-pixel width at " << x << "," << y;
    }
    balloon.close();
}

namespace {

// The text lines (runs of rows holding dark pixels) of an image between two
// rows and two columns.
int balloonTextLines(const QImage& image, int top, int bottom, int left, int right)
{
    int lines = 0;
    bool inLine = false;
    for (int y = top; y < bottom; ++y) {
        bool any = false;
        // The column scan stops at the first dark pixel, since one is enough to mark the row.
        for (int x = left; x < right && !any; ++x)
            any = qGray(image.pixel(x, y)) < 100;
        lines += any && !inLine;
        inLine = any;
    }
    return lines;
}

// The lowest row with a dark pixel, -1 when none.
int balloonLastTextRow(const QImage& image, int top, int bottom, int left, int right)
{
    // Scanning upward, the first dark row found is the lowest.
    for (int y = bottom - 1; y >= top; --y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return y;
    return -1;
}

} // namespace

TEST(BalloonToolTip, EveryLineOfALongHintShowsInsideTheBody)
{
    // The hint the toolbar shows after the first log-out.
    const QString hint = "Choose <b>Enter administrator mode</b> from the main menu to switch to administrator "
                         "mode. You can modify application settings only when in administrator mode.";
    QBalloonToolTip balloon(nullptr);
    balloon.setText(hint);
    balloon.showAt(QPoint(700, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));
    const QImage image = balloon.grab().toImage();
    saveTestImageOnFailure(image, "long-hint");

    // The same text laid out on its own, with no balloon to cut it.
    QStaticText reference;
    reference.setTextFormat(Qt::RichText);
    // Laid out 230 pixels wide, the width the wrap test above checks against, on a white image
    // tall enough for every line.
    reference.setTextWidth(230);
    reference.setText(hint);
    QImage free(240, 600, QImage::Format_RGB32);
    free.fill(Qt::white);
    {
        QPainter painter(&free);
        // The balloon's font, so the line breaks match the balloon's.
        painter.setFont(balloon.font());
        painter.drawStaticText(QPoint(0, 0), reference);
    }
    const int expected = balloonTextLines(free, 0, free.height(), 0, free.width());
    // At least four lines, so the check below covers a truly long hint.
    ASSERT_GE(expected, 4);

    // Rows 32 up to three above the bottom and columns 10 to 239 keep the count inside the body,
    // off the outline.
    EXPECT_EQ(balloonTextLines(image, 32, balloon.height() - 3, 10, 240), expected);
    // The text starts 40 pixels down: its last row is there in full, above
    // the outline.
    EXPECT_EQ(balloonLastTextRow(image, 32, balloon.height() - 3, 10, 240),
              40 + balloonLastTextRow(free, 0, free.height(), 0, free.width()));
    // The mask reaches five pixels above the bottom edge, so the body, not only the window, holds
    // the last line.
    EXPECT_TRUE(balloon.mask().contains(QPoint(125, balloon.height() - 5))) << "the body reaches the bottom";
    EXPECT_TRUE(pixelNear(image, QPoint(125, balloon.height() - 1), Qt::black, 60)) << "the outline's bottom edge";
    EXPECT_EQ(balloon.width(), 250);
    balloon.close();
}
