// The channel editor over a real layout of simulated cameras, through the
// real core: drops swap or fill areas, a drag dims the picture and previews
// the camera, non-administrators change nothing.
#include "QCoreTaskScheduler.h"
#include "QGridLayoutSettings.h"
#include "QVideoDisplay.h"
#include "QVideoLayerChannelEditor.h"
#include "SimSiteLayoutFixture.h"
#include "TestAdminManager.h"
#include "TestRenderer.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QTest>
#include <QWidget>

namespace {

// Fixture with the real layout manager and a simulated site on a 1280 x 960 display with the
// channel editor as a layer. The tests hit area 1 at (1000, 100), area 2 at (100, 800) and area 3
// at (1000, 800), and treat (2000, 2000) as outside every cell.
class ChannelEditor : public SimSiteLayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        // The test administrator goes into the parts before the site starts. The display and
        // editor built below get it only through m_kov.
        m_kov.parts.adminManager = &admin;
        ASSERT_NO_FATAL_FAILURE(startSite());
        // The scheduler is started before the display is built, because the display is handed it.
        thread.start();
        renderer = new TestRenderer;
        display = std::make_unique<QVideoDisplay>(&m_kov, &thread, renderer, layout, &widget, QVariantHash());
        editor = new QVideoLayerChannelEditor(&m_kov, &widget, display.get());
        // The editor is added as a display layer, so drag, drop and mouse events sent to the
        // display reach it, as every test below relies on.
        display->addLayer(editor);
        display->setSize(QSize(1280, 960));
        ASSERT_TRUE(display->start());
        // Waits up to ten seconds until item 0 shows camera 0, so each test starts from a display
        // that has built its items from the layout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view(0) == camera(0); }, 10000));
    }
    void TearDown() override
    {
        // The display, which holds the scheduler, is destroyed before the scheduler stops and
        // before the fixture's own teardown.
        display.reset();
        thread.stop();
        SimSiteLayoutFixture::TearDown();
    }

    // The display item's view once the display has rebuilt.
    QString view(int item)
    {
        // Item views are read under the display's mutex, since the display rebuilds them on its
        // scheduler thread.
        QMutexLocker lock(display->mutex());
        return display->itemView(item);
    }

    // The caller owns the result. A negative area leaves out the area format and a null layout id
    // leaves out the layout format, so a drop can carry only the camera text.
    QMimeData* data(const QString& text, int area, const QString& layoutId)
    {
        auto* out = new QMimeData;
        out->setText(text);
        if (area >= 0)
            out->setData("application/x-area", QByteArray::number(area));
        if (!layoutId.isNull())
            out->setData("application/x-layout", layoutId.toLatin1());
        return out;
    }

    // Any type other than Drop or DragEnter is sent as a DragMove. The display's return value is
    // what the tests read as accepted or refused.
    bool dragTo(QEvent::Type type, const QPoint& pos, const QMimeData* mime)
    {
        if (type == QEvent::Drop) {
            QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            return display->event(&event);
        }
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            return display->event(&event);
        }
        QDragMoveEvent event(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        return display->event(&event);
    }

    // Waits until the display drew what the check asks for.
    bool drawn(const std::function<bool(const TestRenderer&)>& check)
    {
        // Each poll clears the logged operations, so a later poll only sees what was drawn since
        // the previous one.
        return QTest::qWaitFor([&] {
            QMutexLocker lock(display->mutex());
            const bool ok = check(*renderer);
            renderer->ops.clear();
            return ok;
        }, 10000);
    }

    TestAdminManager admin;
    QCoreTaskScheduler thread;
    QWidget widget;
    TestRenderer* renderer = nullptr;
    QVideoLayerChannelEditor* editor = nullptr;
    std::unique_ptr<QVideoDisplay> display;
};

} // namespace

TEST_F(ChannelEditor, DropFromTheSameLayoutSwapsFromElsewhereSetsTheViewWithTheLastStream)
{
    // Area 3's view is kept so the swap can be checked in both directions.
    const QString third = layout->view(3);
    // A cell dragged from this layout onto area 3.
    std::unique_ptr<QMimeData> own(editor->dragData(0));
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(camera(0), own->text());
    EXPECT_EQ(QByteArray("0"), own->data("application/x-area"));
    EXPECT_EQ(layoutId.toLatin1(), own->data("application/x-layout"));
    EXPECT_TRUE(dragTo(QEvent::DragEnter, QPoint(1000, 800), own.get()));
    EXPECT_TRUE(dragTo(QEvent::Drop, QPoint(1000, 800), own.get()));
    // The layout changes at once, while the display's items follow later, which is why that check
    // waits.
    EXPECT_EQ(camera(0), layout->view(3));
    EXPECT_EQ(third, layout->view(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view(3) == camera(0) && view(0) == third; }, 10000));
    // Saving writes the layout to disk, and the file must hold area 3's new view.
    m_manager->onSaveSettings();
    const QString saved = diskText("layout_u1");
    EXPECT_TRUE(saved.contains("view_3=" + camera(0))) << qPrintable(saved);

    // Camera 2 from another layout onto area 1: its view and its last stream.
    layout->setView(1, QString());
    layout->setStream(1, 0);
    // Area 0 from another layout id is not a swap: area 0 of this layout must not change.
    std::unique_ptr<QMimeData> other(data(camera(1), 0, "layout.other"));
    EXPECT_TRUE(dragTo(QEvent::Drop, QPoint(1000, 100), other.get()));
    EXPECT_EQ(camera(1), layout->view(1));
    // For example, with three streams the drop sets stream 2.
    EXPECT_EQ(streamCount(1) - 1, layout->stream(1));
    // Any camera text sets the view, without any source form.
    std::unique_ptr<QMimeData> unknown(data("video.live.0.ovra.001.77", -1, QString()));
    EXPECT_TRUE(dragTo(QEvent::Drop, QPoint(100, 800), unknown.get()));
    EXPECT_EQ(QString("video.live.0.ovra.001.77"), layout->view(2));
    // An empty cell has nothing to drag.
    EXPECT_EQ(nullptr, editor->dragData(2));
}

TEST_F(ChannelEditor, RefusedWithoutTheAdministratorOrForOtherTexts)
{
    const QStringList before{layout->view(0), layout->view(1), layout->view(2), layout->view(3)};
    struct Case
    {
        const char* name;
        bool admin;
        QString text;
        QPoint pos;
    };
    const Case cases[] = {
        {"no administrator", false, camera(1), QPoint(100, 100)},
        {"not a camera", true, "action.something", QPoint(100, 100)},
        {"prefix is case-sensitive", true, "Video.live.0.ovra.001.1", QPoint(100, 100)},
        {"outside every cell", true, camera(1), QPoint(2000, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case drags onto area 1 from this same layout, so only the case's field differs from
        // an accepted swap.
        admin.loggedIn = c.admin;
        std::unique_ptr<QMimeData> mime(data(c.text, 1, layoutId));
        EXPECT_FALSE(dragTo(QEvent::DragEnter, c.pos, mime.get()));
        EXPECT_FALSE(dragTo(QEvent::Drop, c.pos, mime.get()));
    }
    // No refused case changed any area.
    EXPECT_EQ(before, (QStringList{layout->view(0), layout->view(1), layout->view(2), layout->view(3)}));

    // Without the administrator a press starts nothing and keeps the cursor.
    display->onAdminMode(false);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A press is never reported as taken, with or without the administrator; only the cursor shows
    // whether a drag began.
    EXPECT_FALSE(display->event(&press));
    EXPECT_EQ(Qt::ArrowCursor, widget.cursor().shape());
    // With one the cursor is the four-way arrow until the release, which the
    // layer takes.
    display->onAdminMode(true);
    EXPECT_FALSE(display->event(&press));
    EXPECT_EQ(Qt::SizeAllCursor, widget.cursor().shape());
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release is taken once and resets the cursor; a second release has no press to end, so it
    // is not taken.
    EXPECT_TRUE(display->event(&release));
    EXPECT_EQ(Qt::ArrowCursor, widget.cursor().shape());
    EXPECT_FALSE(display->event(&release));
}

TEST_F(ChannelEditor, DragDimsThePictureAndPreviewsTheCameraInTheTargetCell)
{
    std::unique_ptr<QMimeData> mime(data(camera(1), 0, "layout.other"));
    // (1000, 800) lies in area 3, so the preview is expected over item 3's rectangle.
    ASSERT_TRUE(dragTo(QEvent::DragEnter, QPoint(1000, 800), mime.get()));
    TestLoggedTexture* preview = nullptr;
    {
        QMutexLocker lock(display->mutex());
        // The preview is found as the renderer's 300 x 300 texture.
        for (TestLoggedTexture* texture : renderer->textures)
            if (texture->imageSize() == QSize(300, 300))
                preview = texture;
    }
    ASSERT_NE(nullptr, preview);
    QRect target;
    {
        QMutexLocker lock(display->mutex());
        target = display->itemRect(3);
    }
    // Dimmed up to 0.3 (alpha 76) over the whole display, the preview over
    // the target cell, filled from the camera's frames.
    EXPECT_TRUE(drawn([&](const TestRenderer& r) {
        const auto fills = r.of(TestDrawOp::Fill);
        const auto quads = r.of(TestDrawOp::Texture);
        return !fills.isEmpty() && fills.last().rect == QRectF(0, 0, 1280, 960) && fills.last().color.alpha() == 76
               && !quads.isEmpty() && quads.last().texture == preview && quads.last().rect == QRectF(target);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker lock(display->mutex());
        return !preview->images.isEmpty() || !preview->raw.isEmpty();
    }, 5000));

    // Leaving fades the dimming out and ends the preview.
    QDragLeaveEvent leave;
    // The leave event is not reported as taken, yet it still starts the fade-out.
    EXPECT_FALSE(display->event(&leave));
    EXPECT_TRUE(drawn([&](const TestRenderer& r) {
        return r.of(TestDrawOp::Fill).isEmpty() && r.of(TestDrawOp::Texture).isEmpty();
    }));
}
