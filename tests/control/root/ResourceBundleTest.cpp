// The control's built-in resource bundle: every file is there and opens, the
// icon set is exactly the control's 184 names, the layout catalogue holds the
// built-in grid types area by area, the branding document names the product,
// and the default style sheet is accepted by Qt.
#include "ControlResources.h"

#include <QApplication>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QRect>
#include <QResource>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVector>

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kIconNames =
    "add, addressbar_hide, addressbar_show, adress_book, adress_book_light, apply, archive, audio, "
    "audio_head, audio_headphone, audio_megaphone, audio_mic, audio_speaker, audio_wave, back, "
    "browse, browser_refresh, browser_stop, button_add, button_config, button_delete, calendar, "
    "close, config, copy, cut, debug_go, default, delete, demo, disconnect, diskplayeravi, "
    "diskplayerjpeg, dock, down, down_left, down_right, emap, empty, error, extend, favorites, "
    "find, focus_far, focus_near, folder, forward, help, home_page, html, icon, info, input, "
    "input_battery, input_bell, input_car, input_clock, input_data, input_door, input_exit, "
    "input_fire, input_gauge, input_hdd, input_landmark, input_man, input_smoking, "
    "input_thermometer, input_thunder, input_toxin, input_user, input_wireless, iris_close, "
    "iris_open, item, item_add, keyboard, kov, kov_logo, layout, left, live, locked, log, message, "
    "monitor, narv_hybrid, off_audio, off_audio_megaphone, off_input, off_input_data, "
    "off_input_door, off_output, off_output_check_box, off_output_lock, off_pin_up, on_audio, "
    "on_audio_megaphone, on_input_data, on_input_door, on_output, on_output_check_box, "
    "on_output_lock, on_pin_up, on_play, on_play_back, on_play_max, on_play_x2, on_step_back, "
    "on_step_forward, on_stop, output, output_bulb, output_check_box, output_fan, output_lock, "
    "output_plug, ovra, panel_resize, panel_resize_down, panel_resize_left, panel_resize_right, "
    "panel_resize_up, paste, placeholder_bitmap, play, play_back, play_max, play_x2, power_off, "
    "power_off_light, preset_recall, preset_save, ptz, redo, replace, return, right, run, save, "
    "scheduler, script, script_go, script_manager, script_save, search, select_all, server, "
    "speed_fast, speed_normal, speed_slow, star, step_back, step_forward, stop, tab, text, time, "
    "time_table, toolbar, toolbox, undo, unlocked, up, up_left, up_right, video, video_cam, "
    "video_d, video_dl, video_dr, video_l, video_r, video_u, video_ul, video_ur, view, warning, "
    "web, window_top, windows, wizard, zoom, zoom_in, zoom_out";

QStringList iconNames()
{
    return QString(kIconNames).split(", ");
}

const QStringList kImages = {
    ":/images/check_on.png", ":/images/down_arrow.png", ":/images/header_background.png",
    ":/images/left_arrow.png", ":/images/right_arrow.png", ":/images/up_arrow.png",
};

const QStringList kDealerPictures = {
    ":/icons/dealer/logo.png",
    ":/icons/dealer/dealer_bitmap.png",
    ":/icons/dealer/splash_screen_client.png",
    ":/icons/dealer/splash_screen_server.png",
    ":/icons/dealer/app_icon_client_large.png",
    ":/icons/dealer/app_icon_server_large.png",
    ":/icons/dealer/camera_bitmap_client_dark.png",
    ":/icons/dealer/camera_bitmap_client_light.png",
    ":/icons/dealer/camera_bitmap_server_dark.png",
    ":/icons/dealer/camera_bitmap_server_light.png",
};

const QStringList kTextFiles = {
    ":/data/default_layouts.xml", ":/data/default_style.qss", ":/icons/dealer/dealer.xml",
};

// Every file of the bundle, under its three folders.
QStringList bundleFiles()
{
    QStringList files;
    for (const char* folder : {":/data", ":/images", ":/icons"}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

bool hasDrawnPixels(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                return true;
    return false;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ResourceBundle, HoldsExactlyItsFilesAndRegisteringAgainChangesNothing)
{
    QStringList expected = kImages + kDealerPictures + kTextFiles;
    for (const QString& name : iconNames())
        expected << ":/icons/" + name + ".png";
    expected.sort();
    ASSERT_EQ(203, expected.size());

    // Registered by the library's static initialiser already.
    EXPECT_EQ(expected, bundleFiles());

    // The root registers it once more; Qt keeps one copy, so nothing is listed twice.
    EXPECT_EQ(1, registerControlResources());
    EXPECT_EQ(1, registerControlResources());
    EXPECT_EQ(expected, bundleFiles());
    for (const QString& path : expected)
        EXPECT_FALSE(readAll(path).isEmpty()) << qPrintable(path);
}

TEST(ResourceBundle, EveryIconIsADrawnPictureOfTheIconManagersSize)
{
    const QStringList names = iconNames();
    ASSERT_EQ(184, names.size());
    ASSERT_EQ(184, QSet<QString>(names.begin(), names.end()).size());

    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        const QString path = ":/icons/" + name + ".png";
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // Shown larger than the icon manager's 32 pixels: the start screen's exit
        // button (64) and the tile that adds a profile (96).
        const int side = name == "power_off_light" ? 64 : name == "item_add" ? 96 : 32;
        EXPECT_EQ(QSize(side, side), image.size());
        EXPECT_TRUE(hasDrawnPixels(image));
        EXPECT_EQ(QResource::NoCompression, QResource(path).compressionAlgorithm());
    }
}

TEST(ResourceBundle, ImagesAndBrandingPicturesAreDrawnAndStoredAsTheyAre)
{
    for (const QString& path : kImages + kDealerPictures) {
        SCOPED_TRACE(qPrintable(path));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(hasDrawnPixels(image));
        EXPECT_EQ(QResource::NoCompression, QResource(path).compressionAlgorithm());
    }
    for (const QString& path : kTextFiles)
        EXPECT_EQ(QResource::ZlibCompression, QResource(path).compressionAlgorithm()) << qPrintable(path);
}

TEST(ResourceBundle, BrandingDocumentNamesTheProductInBothModes)
{
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(doc.setContent(readAll(":/icons/dealer/dealer.xml"), &error)) << qPrintable(error);
    const QDomElement root = doc.documentElement();
    ASSERT_EQ(QString("dealer"), root.tagName());

    struct Case {
        const char* mode;
        const char* tag;
        const char* text;
    };
    const Case cases[] = {
        {"client", "shortName", "KOV"},
        {"client", "longName", "KOV Professional"},
        {"server", "shortName", "NRV"},
        {"server", "longName", "Narv-hybrid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString(c.text), root.firstChildElement(c.mode).firstChildElement(c.tag).text())
            << c.mode << "/" << c.tag;
    EXPECT_EQ(QString("Ordexsystems"), root.firstChildElement("name").text());
    EXPECT_FALSE(root.firstChildElement("url").text().isEmpty());
    // The about text is shown after placeholder filling: it holds none itself.
    const QString about = root.firstChildElement("about").text();
    EXPECT_FALSE(about.isEmpty());
    EXPECT_FALSE(about.contains('{'));
}

namespace {

struct GridType {
    int group;
    const char* id;
    const char* text;
    int w;
    int h;
    int areas;
    QVector<QRect> larger; // the areas of more than one cell
};

const char* const kGroups[] = {
    "Standard layouts", "4x3 display and 16x9 cameras", "16x9 display and 4x3 cameras"};

const QVector<GridType>& gridTypes()
{
    static const QVector<GridType> types = {
        {0, "layout.grid2x2c4", "2x2 grid, 4 cameras", 2, 2, 4, {}},
        {0, "layout.grid4x4c7", "4x4 grid, 7 cameras", 4, 4, 7, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}}},
        {0, "layout.grid4x4c8", "4x4 grid, 8 cameras", 4, 4, 8, {{0, 0, 3, 3}}},
        {0, "layout.grid4x4c8v2", "4x4 grid, 8 cameras", 4, 4, 8, {{0, 0, 3, 3}}},
        {0, "layout.grid3x3c9", "3x3 grid, 9 cameras", 3, 3, 9, {}},
        {0, "layout.grid4x4c10", "4x4 grid, 10 cameras", 4, 4, 10, {{0, 0, 2, 2}, {2, 0, 2, 2}}},
        {0, "layout.grid4x4c13", "4x4 grid, 13 cameras", 4, 4, 13, {{1, 1, 2, 2}}},
        {0, "layout.grid4x4c16", "4x4 grid, 16 cameras", 4, 4, 16, {}},
        {0, "layout.grid8x8c16", "8x8 grid, 16 cameras", 8, 8, 16, {{0, 0, 7, 7}}},
        {0, "layout.grid8x8c19", "8x8 grid, 19 cameras", 8, 8, 19, {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}}},
        {0, "layout.grid5x5c25", "5x5 grid, 25 cameras", 5, 5, 25, {}},
        {0, "layout.grid8x8c34", "8x8 grid, 34 cameras", 8, 8, 34, {{0, 0, 4, 4}, {4, 0, 4, 4}}},
        {0, "layout.grid6x6c36", "6x6 grid, 36 cameras", 6, 6, 36, {}},
        {0, "layout.grid7x7c49", "7x7 grid, 49 cameras", 7, 7, 49, {}},
        {0, "layout.grid8x8c49", "8x8 grid, 49 cameras", 8, 8, 49, {{2, 2, 4, 4}}},
        {0, "layout.grid8x8c49v2", "8x8 grid, 49 cameras", 8, 8, 49, {{0, 0, 4, 4}}},
        {0, "layout.grid8x8c64", "8x8 grid, 64 cameras", 8, 8, 64, {}},
        {1, "layout.grid4x3c5", "4x5 grid, 5 cameras", 4, 5, 5, {{0, 0, 4, 4}}},
        {1, "layout.grid4x5c8", "4x5 grid, 8 cameras", 4, 5, 8, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}}},
        {1, "layout.grid3x4c12", "3x4 grid, 12 cameras", 3, 4, 12, {}},
        {1, "layout.grid4x5c20", "4x5 grid, 20 cameras", 4, 5, 20, {}},
        {1, "layout.grid5x7c35", "5x7 grid, 35 cameras", 5, 7, 35, {}},
        {1, "layout.grid7x9c63", "7x9 grid, 63 cameras", 7, 9, 63, {}},
        {2, "layout.grid5x4c5", "5x4 grid, 5 cameras", 5, 4, 5, {{0, 0, 4, 4}}},
        {2, "layout.grid5x4c8", "5x4 grid, 8 cameras", 5, 4, 8, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}}},
        {2, "layout.grid4x3c12", "4x3 grid, 12 cameras", 4, 3, 12, {}},
        {2, "layout.grid5x4c20", "5x4 grid, 20 cameras", 5, 4, 20, {}},
        {2, "layout.grid7x5c35", "7x5 grid, 35 cameras", 7, 5, 35, {}},
        {2, "layout.grid9x7c63", "9x7 grid, 63 cameras", 9, 7, 63, {}},
    };
    return types;
}

int intAttribute(const QDomElement& e, const char* name)
{
    bool ok = false;
    const int value = e.attribute(name).toInt(&ok, 10);
    return ok ? value : -1;
}

// The "rect" children of a layout: in rows from the top-left cell, covering
// every cell of the grid exactly once, each inside the grid.
void checkAreas(const QDomElement& layout, const GridType& type)
{
    QVector<int> cover(type.w * type.h, 0);
    QVector<QRect> larger;
    int count = 0;
    int previousIndex = -1;
    for (QDomElement r = layout.firstChildElement("rect"); !r.isNull(); r = r.nextSiblingElement("rect")) {
        const QRect area(intAttribute(r, "x"), intAttribute(r, "y"), intAttribute(r, "w"), intAttribute(r, "h"));
        ++count;
        ASSERT_TRUE(area.isValid() && QRect(0, 0, type.w, type.h).contains(area))
            << "area " << count << " lies outside the grid";
        const int index = area.y() * type.w + area.x();
        EXPECT_GT(index, previousIndex) << "area " << count << " is out of row order";
        previousIndex = index;
        if (area.width() * area.height() > 1)
            larger << area;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++cover[y * type.w + x];
    }
    EXPECT_EQ(type.areas, count);
    EXPECT_EQ(type.larger, larger);
    for (int cell = 0; cell < cover.size(); ++cell)
        EXPECT_EQ(1, cover[cell]) << "cell " << cell;
}

} // namespace

TEST(ResourceBundle, LayoutCatalogueHoldsTheBuiltInGridTypesInThreeGroups)
{
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(doc.setContent(readAll(":/data/default_layouts.xml"), &error)) << qPrintable(error);
    const QDomElement layouts = doc.firstChildElement("layouts");
    ASSERT_FALSE(layouts.isNull());

    QVector<QDomElement> groups;
    for (QDomElement g = layouts.firstChildElement(); !g.isNull(); g = g.nextSiblingElement()) {
        EXPECT_EQ(QString("group"), g.tagName());
        groups << g;
    }
    ASSERT_EQ(3, groups.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QString(kGroups[i]), groups[i].attribute("text"));
        EXPECT_EQ(QString("folder"), groups[i].attribute("icon"));
    }

    int next[3] = {};
    QVector<QVector<QDomElement>> members(3);
    for (int i = 0; i < 3; ++i)
        for (QDomElement l = groups[i].firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
            EXPECT_EQ(QString("layout"), l.tagName());
            members[i] << l;
        }
    ASSERT_EQ(29, members[0].size() + members[1].size() + members[2].size());

    for (const GridType& type : gridTypes()) {
        SCOPED_TRACE(type.id);
        ASSERT_LT(next[type.group], members[type.group].size());
        const QDomElement layout = members[type.group][next[type.group]++];
        EXPECT_EQ(QString(type.id), layout.attribute("id"));
        EXPECT_EQ(QString(type.text), layout.attribute("text"));
        EXPECT_EQ(QString(type.id), layout.attribute("icon"));
        EXPECT_EQ(type.w, intAttribute(layout, "w"));
        EXPECT_EQ(type.h, intAttribute(layout, "h"));
        checkAreas(layout, type);
    }
}

namespace {

QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

std::string colourAt(QWidget& widget, int x, int y)
{
    return widget.grab().toImage().pixelColor(x, y).name().toStdString();
}

} // namespace

TEST(ResourceBundle, DefaultStyleSheetIsAcceptedByQt)
{
    const QString sheet = QString::fromUtf8(readAll(":/data/default_style.qss"));
    ASSERT_FALSE(sheet.isEmpty());

    // Qt parses an application style sheet when it first styles a widget and
    // only warns when the sheet does not parse; every styled kind is polished.
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    qApp->setStyleSheet(sheet);

    QWidget apply;
    apply.setObjectName("applyWidget");
    apply.setAttribute(Qt::WA_StyledBackground);
    apply.resize(20, 20);
    QLabel title("Title");
    title.setObjectName("configurationTitle");
    title.setAttribute(Qt::WA_StyledBackground);
    title.resize(60, 20);
    QTabWidget tabs;
    tabs.setObjectName("MainViewTabWidget");
    tabs.tabBar()->setObjectName("MainViewTabBar");
    tabs.addTab(new QWidget, "Live View");
    QToolButton button;
    QListWidget addressBook;
    addressBook.setObjectName("connectAddressBookWidget");
    addressBook.addItem("profile");

    const std::string applyColour = colourAt(apply, 10, 10);
    const std::string titleColour = colourAt(title, 1, 1);
    for (QWidget* w : {static_cast<QWidget*>(&tabs), static_cast<QWidget*>(&button),
                       static_cast<QWidget*>(&addressBook)})
        w->grab();

    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);

    EXPECT_TRUE(g_messages.isEmpty()) << qPrintable(g_messages.join('\n'));
    EXPECT_EQ("#5e3700", applyColour);
    EXPECT_EQ("#000000", titleColour);
}
