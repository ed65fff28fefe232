// Every screen an operator meets, as the host program shows the control
// (a 1280x800 window with a menu line above and a status line below), must
// show its texts whole: the main view's tabs, every configuration page of the
// control and of the simulated recording server, the views that can be placed
// in a window, and the small dialogs. Each screen is checked with
// TextFitCheck; what it finds is listed with the screen's name.
#include "HostedControlTest.h"
#include "KOVViewerControl.h"
#include "QAboutDialog.h"
#include "QActionShortcutConfigView.h"
#include "QActionShortcutDialog.h"
#include "QAdminLoginDialog.h"
#include "QAdminManager.h"
#include "QArchiveCalendarDialog.h"
#include "QBrowserFavoritesDialog.h"
#include "QCmdDialog.h"
#include "QConfigurationView.h"
#include "QConnectionEditWidget.h"
#include "QConnectionLoginErrorDialog.h"
#include "QConnectionManager.h"
#include "QGetIconDialog.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QKov.h"
#include "QMainApplicationView.h"
#include "QMainViewWidget.h"
#include "QSetPresetNameDialog.h"
#include "QSetTaskItemDialog.h"
#include "QToolboxAddServerDialog.h"
#include "QVideoChannelView.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "SimCameraColour.h"
#include "TestPixels.h"
#include "TextFitCheck.h"

#include <QApplication>
#include <QDialog>
#include <QDomElement>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the host program puts around the control: its menu line and its
// status line.
constexpr int ScreenTextFitHostLine = 22;

class ScreenTextFitGl : public HostedControlTest
{
protected:
    ScreenTextFitGl() : HostedControlTest(ScreenTextFitHostLine) {}

    void SetUp() override
    {
        HostedControlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_kov->connection()->connect(QString(), "Here", QString(), 0, "op", "pw"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_kov->connection()->isConnected(); }, 10000));
        ASSERT_TRUE(m_kov->admin()->logIn(QString()));
        QGridLayoutManager* layouts = m_kov->layouts();
        const QString hall = layouts->addLayout("hall", "layout.grid2x2c4", "Hall", 0, "");
        ASSERT_FALSE(hall.isEmpty());
        for (int i = 0; i < 4; ++i)
            layouts->layout(hall)->setView(i, QStringLiteral("video.live.0.ovra.001.%1").arg(i));
        m_kov->windows()->windowState("window1")->setView(hall);
        ASSERT_TRUE(QTest::qWaitFor([this] { return mainView() != nullptr; }, 10000));

        // The status line of the main view's archive tab shortens its
        // messages to the room it has.
        m_check.exempt(QStringLiteral("statusLabel"));
    }

    QMainViewWidget* mainView() const { return qobject_cast<QMainViewWidget*>(m_frame->hostedView()); }

    // Lets layouts and queued page changes settle, then checks the widget.
    void check(const QString& screen, QWidget* root)
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        const QStringList found = m_check.clipped(root);
        if (!found.isEmpty()) {
            m_clipped << screen + ":\n    " + found.join("\n    ");
            saveTestImageOnFailure(root->grab().toImage(), screen.toLatin1().constData());
        }
        ++m_screens;
    }

    void expectAllFit()
    {
        EXPECT_TRUE(m_clipped.isEmpty()) << "clipped texts on " << m_clipped.size() << " of " << m_screens
                                         << " screens:\n"
                                         << m_clipped.join("\n").toStdString();
    }

    TextFitCheck m_check;
    QStringList m_clipped;
    int m_screens = 0;
};

TEST_F(ScreenTextFitGl, TheMainTabsAndEveryConfigurationPageShowTheirTextsWhole)
{
    QMainViewWidget* main = mainView();
    QConfigurationView* config = nullptr;
    for (int tab = 0; tab < main->pages()->count(); ++tab) {
        main->setCurrentTab(tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->pages()->currentIndex() == tab; }, 5000));
        check(QStringLiteral("tab %1 (%2)").arg(tab).arg(main->pages()->currentWidget()->metaObject()->className()),
              m_host.get());
        if (!config)
            config = qobject_cast<QConfigurationView*>(main->pages()->currentWidget());
        if (config)
            break;
    }
    ASSERT_NE(config, nullptr) << "the main view has an application settings tab";
    ASSERT_TRUE(config->isVisible());

    auto* devices = config->findChild<QXmlComboBox*>("devicesComboBox");
    auto* tree = config->findChild<QXmlTreeWidget*>("configTreeWidget");
    auto* area = config->findChild<QScrollArea*>("configurationWidget");
    ASSERT_TRUE(devices && tree && area);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int n = 0; n < 20; ++n)
                if (devices->objectAt(n) == "ovra.001")
                    return true;
            return false;
        },
        10000));
    QStringList deviceNames;
    for (int n = 0; n < 20; ++n)
        if (!devices->objectAt(n).isEmpty())
            deviceNames << devices->objectAt(n);

    QStringList pagesSeen;
    for (const QString& device : deviceNames) {
        devices->setSelectedObject(device);
        QStringList pages;
        for (int n = 0; n < 200; ++n)
            if (!tree->objectAt(n).isEmpty())
                pages << tree->objectAt(n);
        for (const QString& page : pages) {
            ASSERT_TRUE(tree->setCurrentObject(page));
            ASSERT_TRUE(QTest::qWaitFor([&] { return area->widget() && area->widget()->isVisible(); }, 5000));
            pagesSeen << page;
            const QString screen = QStringLiteral("page %1 of %2").arg(page, device);
            if (auto* shortcuts = qobject_cast<QActionShortcutConfigView*>(area->widget())) {
                for (int t = 0; t < shortcuts->tabs()->count(); ++t) {
                    shortcuts->tabs()->setCurrentIndex(t);
                    check(screen + QStringLiteral(", tab %1").arg(t), m_host.get());
                }
            } else {
                check(screen, m_host.get());
            }
        }
    }
    // The control's own pages and at least one camera page were seen.
    EXPECT_GE(pagesSeen.size(), 6) << pagesSeen.join(", ").toStdString();
    expectAllFit();
}

TEST_F(ScreenTextFitGl, ThePlaceableViewsShowTheirTextsWhole)
{
    // The web browser's view is left out: its engine draws the page itself,
    // and its start costs seconds of its own test program.
    for (const char* type : {"ToolAreaView", "EmapView", "LogView", "GridLayoutManager", "ToolboxView", "ArchPlayerView"}) {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(0, 0, 1280, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* view = m_kov->views()->createView(&window, type, nullptr, nullptr,
                                                   {{QStringLiteral("window"), QStringLiteral("window1")}});
        ASSERT_NE(view, nullptr) << type;
        layout->addWidget(view);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        check(QString::fromLatin1(type), &window);
    }
    expectAllFit();
}

// The bounding box of what differs from the commonest colour of the image.
QRect screenTextFitInk(const QImage& shot)
{
    const QColor ground = commonestColour(shot, shot.rect());
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qAbs(qGray(shot.pixel(x, y)) - qGray(ground.rgb())) > 24)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(ScreenTextFitGl, TheEmapHintFitsACellOfAThreeByThreeLayout)
{
    // A cell of a 3 x 3 layout in the live tab of a 1280 x 800 window, beside
    // the tab's side panel (about 250 px) and below its header (about 80 px).
    QWidget cell(nullptr, Qt::FramelessWindowHint);
    cell.setGeometry(0, 0, (1280 - 250) / 3, (800 - 2 * ScreenTextFitHostLine - 80) / 3);
    auto* layout = new QVBoxLayout(&cell);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* view = m_kov->views()->createView(&cell, "EmapView", nullptr, nullptr,
                                               {{QStringLiteral("window"), QStringLiteral("window1")}});
    ASSERT_NE(view, nullptr);
    layout->addWidget(view);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    QCoreApplication::processEvents();
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect ink = screenTextFitInk(shot);
    // The hint shows to the logged-in administrator, whole: a text cut by the
    // cell's edges reaches them.
    ASSERT_FALSE(ink.isEmpty()) << "the hint shows";
    const bool inside = ink.left() > 0 && ink.right() < shot.width() - 1 && ink.top() > 0
                        && ink.bottom() < shot.height() - 1;
    EXPECT_TRUE(inside) << "hint at " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
                        << " in a cell of " << shot.width() << "x" << shot.height();
    saveTestImageOnFailure(shot, "emap-hint");
}

// The first camera's configuration page alone in a window of the screen's
// size, shown; returns its preview.
QVideoChannelView* screenTextFitCameraPage(QKov* kov, QWidget& window, QWidget** page)
{
    window.setGeometry(0, 0, 1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    *page = kov->views()->createView(&window, "OvraCameraConfig.video.live.0.ovra.001.0", nullptr, nullptr,
                                     QVariantHash());
    if (!*page)
        return nullptr;
    layout->addWidget(*page);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    QCoreApplication::processEvents();
    return (*page)->findChild<QVideoChannelView*>();
}

TEST_F(ScreenTextFitGl, TheCameraPagePreviewKeepsThePicturesShape)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    QWidget* page = nullptr;
    QVideoChannelView* preview = screenTextFitCameraPage(m_kov, window, &page);
    ASSERT_NE(preview, nullptr);
    const double picture = double(m_home.sim().config().width) / m_home.sim().config().height;
    const QRect area = preview->pictureRect();
    const double shown = double(area.width()) / qMax(1, area.height());
    // The view scales the picture to its own shape: a preview of another
    // shape squashes or stretches the camera's picture.
    EXPECT_NEAR(shown, picture, picture * 0.1)
        << "picture drawn at " << area.width() << "x" << area.height() << " for one of "
        << m_home.sim().config().width << "x" << m_home.sim().config().height;
    saveTestImageOnFailure(page->grab().toImage(), "camera-preview");
}

// Whether the pixel matches one of the picture's pixels around the place:
// the view scales its picture by a pixel or so to its even size.
bool screenTextFitShowsPicturePixel(const QImage& picture, const QPoint& at, QRgb shown)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (!picture.valid(p))
                continue;
            const QRgb q = picture.pixel(p);
            if (qAbs(qRed(q) - qRed(shown)) <= 24 && qAbs(qGreen(q) - qGreen(shown)) <= 24
                && qAbs(qBlue(q) - qBlue(shown)) <= 24)
                return true;
        }
    return false;
}

TEST_F(ScreenTextFitGl, TheCameraPageShowsTheInfoLineBelowThePictureAndThePicturesCaptionWhole)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    QWidget* page = nullptr;
    QVideoChannelView* preview = screenTextFitCameraPage(m_kov, window, &page);
    ASSERT_NE(preview, nullptr);
    const QPoint origin = preview->mapTo(page, QPoint(0, 0));
    // The grab and the picture the view holds, taken together: no frame
    // arrives between them. The camera's picture (not the status text that
    // comes before it) spans the preview's width once the frames come at the
    // preview's size.
    const QColor background = studioRgb(ovrasim::OvraSimPicture::background(0));
    QImage shot;
    QImage picture;
    const bool pictured = QTest::qWaitFor(
        [&] {
            shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
            picture = preview->picture().convertToFormat(QImage::Format_RGB32);
            return !picture.isNull() && picture.width() >= preview->width() - 1
                   && pixelNear(picture, QPoint(picture.width() / 2, picture.height() / 2), background, 14);
        },
        10000);
    saveTestImageOnFailure(shot, "camera-info");
    ASSERT_TRUE(pictured) << "the camera's picture at the preview's size";

    // The camera draws its number and clock in a caption band along the
    // picture's bottom (its lowest ninth): the page shows those rows as the
    // frame holds them. The outer pixels are left out, where a current
    // channel's frame would be drawn.
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = picture.height() * 7 / 8; y < picture.height(); ++y)
        for (int x = 3; x < picture.width() - 3; ++x)
            if (!screenTextFitShowsPicturePixel(picture, QPoint(x, y), shot.pixel(origin + QPoint(x, y)))) {
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
    EXPECT_EQ(differing, 0) << "pixels of the caption band differ from the frame, the first at " << first.x()
                            << "," << first.y() << " of a picture of " << picture.width() << "x"
                            << picture.height();

    // The information line shows below the picture, whole, inside the
    // preview.
    const QRect below(origin.x(), origin.y() + picture.height(), preview->width(),
                      preview->height() - picture.height());
    QRect ink;
    for (int y = below.top(); y <= below.bottom(); ++y)
        for (int x = below.left(); x <= below.right(); ++x)
            if (qGray(shot.pixel(x, y)) > 128)
                ink |= QRect(x, y, 1, 1);
    EXPECT_FALSE(ink.isEmpty()) << "an information line below a picture of " << picture.height()
                                << " rows in a preview of " << preview->height();
    EXPECT_TRUE(!ink.isEmpty() && ink.left() > below.left() && ink.right() < below.right() && ink.top() > below.top()
                && ink.bottom() < below.bottom())
        << "the line's ink at " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
        << " in a strip at " << below.x() << "," << below.y() << " " << below.width() << "x" << below.height();
    EXPECT_LE(ink.height(), preview->fontMetrics().height()) << "one line";
    saveTestImageOnFailure(shot, "camera-info");
}

TEST_F(ScreenTextFitGl, TheSmallDialogsShowTheirTextsWhole)
{
    const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogs = {
        {"about", [this] { return new QAboutDialog(m_kov, nullptr); }},
        {"administrator login", [this] { return new QAdminLoginDialog(m_kov, nullptr); }},
        {"add server", [this] { return new QToolboxAddServerDialog(m_kov, nullptr); }},
        {"add another server", [] { return makeAnotherServerQuestion(nullptr); }},
        {"profile editor",
         [] {
             auto* editor = new QConnectionEditWidget(nullptr);
             editor->setEditMode(true);
             return editor;
         }},
        {"login error", [] { return new QConnectionLoginErrorDialog(nullptr); }},
        {"preset name", [] { return new QSetPresetNameDialog(nullptr); }},
        {"archive calendar", [] { return new QArchiveCalendarDialog(nullptr); }},
        {"icon chooser", [this] { return new QGetIconDialog(m_kov->iconManager(), nullptr, "layout.hall"); }},
        {"shortcut key", [this] { return new QActionShortcutDialog(m_kov, nullptr); }},
        {"bookmarks", [] { return new QBrowserFavoritesDialog(nullptr); }},
        {"command", [] { return new QCmdDialog(nullptr); }},
    };
    for (const auto& row : dialogs) {
        std::unique_ptr<QDialog> dialog(row.second());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << row.first;
        check(QString::fromLatin1(row.first), dialog.get());
    }

    // The add-server wizard while it waits for a server that does not answer.
    {
        QToolboxAddServerDialog wizard(m_kov, nullptr);
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        wizard.findChild<QLineEdit*>("address")->setText("recorder-hall-east.example.invalid");
        wizard.findChild<QLineEdit*>("port")->setText("1");
        wizard.findChild<QLineEdit*>("login")->setText("op");
        wizard.findChild<QLineEdit*>("password")->setText("pw");
        wizard.findChild<QPushButton*>("okButton")->click();
        auto* info = wizard.findChild<QLabel*>("infoMessage");
        ASSERT_TRUE(QTest::qWaitFor([&] { return info->text().startsWith("Connecting"); }, 5000));
        check(QStringLiteral("add server, connecting"), &wizard);
    }

    // The scheduler's item dialogs, as the scheduler page makes them.
    for (const char* type :
         {"SchedulerOutputEventConfig", "SchedulerOutputActionConfig", "VideoMotionConfig", "VideoNoSignalConfig",
          "SchedulerInputEventConfig", "SchedulerNoDeviceConfig", "SchedulerDatesEventConfig", "TimeTableEventConfig",
          "SchedulerPtzPresetActionConfig", "SchedulerPtzPresetsActionConfig", "SchedulerStartProgramActionConfig",
          "SchedulerLayoutActionConfig", "SchedulerMessageActionConfig", "SchedulerAudioActionConfig",
          "SchedulerPlaySoundActionConfig"}) {
        std::unique_ptr<QWidget> view(m_kov->views()->createView(nullptr, type, nullptr, nullptr, {}));
        auto* dialog = qobject_cast<QDialog*>(view.get());
        ASSERT_NE(dialog, nullptr) << type;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << type;
        check(QString::fromLatin1(type), dialog);
    }
    // The show-layout dialog with each built-in grid type chosen, named as the
    // layout manager names a new layout: after its type.
    {
        QGridLayoutManager* layouts = m_kov->layouts();
        QStringList made;
        QList<QDomElement> open{layouts->types()};
        while (!open.isEmpty()) {
            const QDomElement element = open.takeFirst();
            for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
                open << child;
            const QString type = element.attribute("object");
            if (type.isEmpty())
                continue;
            const QString id = layouts->addLayout(QString("fit%1").arg(made.size()), type, element.attribute("text"), 0, "");
            ASSERT_FALSE(id.isEmpty()) << qPrintable(type);
            made << id;
        }
        ASSERT_GE(made.size(), 20);
        std::unique_ptr<QWidget> view(
            m_kov->views()->createView(nullptr, "SchedulerLayoutActionConfig", nullptr, nullptr, {}));
        auto* dialog = qobject_cast<QDialog*>(view.get());
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* box = dialog->findChild<QXmlComboBox*>("layoutBox");
        ASSERT_NE(box, nullptr);
        for (const QString& id : made) {
            box->setSelectedObject(id);
            ASSERT_EQ(box->currentObject(), id);
            check(QStringLiteral("show layout, ") + box->currentText(), dialog);
        }
    }
    {
        QSetTaskItemDialog task(nullptr);
        task.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&task));
        check(QStringLiteral("task info"), &task);
    }
    expectAllFit();
}

TEST_F(ScreenTextFitGl, TheHeaderTabTitlesStandApartAndReadClearly)
{
    auto* tabs = m_control->findChild<QTabBar*>("MainViewTabBar");
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->count(), 3);
    mainView()->setCurrentTab(0);
    QCoreApplication::processEvents();
    const QPoint origin = tabs->mapToGlobal(QPoint(0, 0));
    QImage shot;
    // The title texts lie above the tabs' bottom lines.
    const int textBottom = tabs->height() - 6;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, origin.x(), origin.y(), tabs->width(), tabs->height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
            return !shot.isNull() && shot.width() == tabs->width();
        },
        5000));
    saveTestImageOnFailure(shot, "header-tabs");

    // The ground is the commonest colour; ink is what differs from it.
    QHash<QRgb, int> counts;
    for (int y = 0; y < textBottom; ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    const auto ink = [&](int x, int y) {
        const QRgb p = shot.pixel(x, y);
        return qAbs(qGray(p) - qGray(ground)) > 40;
    };

    QList<QPair<int, int>> inkSpans; // first and last ink column of each tab's title
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect r = tabs->tabRect(i).intersected(QRect(0, 0, shot.width(), textBottom));
        int first = -1;
        int last = -1;
        QColor darkest(Qt::white);
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (ink(x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    if (qGray(shot.pixel(x, y)) < qGray(darkest.rgb()))
                        darkest = QColor(shot.pixel(x, y));
                }
        ASSERT_GE(first, 0) << "tab " << i << " shows its title";
        inkSpans << qMakePair(first, last);
        if (i != tabs->currentIndex()) {
            EXPECT_GE(contrastRatio(darkest, QColor(ground)), 4.5)
                << "inactive tab " << i << ": title " << darkest.name().toStdString() << " on "
                << QColor(ground).name().toStdString();
        }
    }
    for (int i = 1; i < inkSpans.size(); ++i)
        EXPECT_GE(inkSpans.at(i).first - inkSpans.at(i - 1).second, 16)
            << "the titles of tabs " << i - 1 << " and " << i << " run together";
}

} // namespace
