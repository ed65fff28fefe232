// The control's built-in resource bundle: every file is there and opens, the
// icon set is exactly the control's 184 names, the layout catalogue holds the
// built-in grid types area by area, the branding document names the product,
// and the default style sheet is accepted by Qt.
#include "ControlResources.h"
#include "TestGridTypes.h"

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

// Separated by comma and space so iconNames can split on ", ".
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

// Branding pictures, stored uncompressed like the images.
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

// The three text files, the only ones expected to be zlib-compressed.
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
    // Sorted so the list compares equal to the sorted expected list whatever order the iterator
    // yields.
    files.sort();
    return files;
}

// Converting to ARGB32 makes formats without alpha read as opaque. A null or fully transparent
// image gives false.
bool hasDrawnPixels(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                return true;
    return false;
}

// An unopenable file gives an empty array, so it fails the same non-empty checks as an empty file.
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
    // 6 images, 10 branding pictures, 3 text files and 184 icons make 203.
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
    // Equal sizes of list and set mean no name is repeated.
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
        // Icons must be stored as they are, unlike the text files checked in the next test.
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
    // firstChildElement yields a null element with empty text, so a missing mode or tag shows up
    // as an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(QString(c.text), root.firstChildElement(c.mode).firstChildElement(c.tag).text())
            << c.mode << "/" << c.tag;
    // The vendor name and a non-empty url are read from top-level elements.
    EXPECT_EQ(QString("Ordexsystems"), root.firstChildElement("name").text());
    EXPECT_FALSE(root.firstChildElement("url").text().isEmpty());
    // The about text is shown after placeholder filling: it holds none itself.
    const QString about = root.firstChildElement("about").text();
    EXPECT_FALSE(about.isEmpty());
    EXPECT_FALSE(about.contains('{'));
}

namespace {

// Gives -1 for a missing or non-decimal attribute. As x or y that puts the area outside the grid,
// and as w or h it makes the rect invalid, so checkAreas reports it.
int intAttribute(const QDomElement& e, const char* name)
{
    bool ok = false;
    const int value = e.attribute(name).toInt(&ok, 10);
    return ok ? value : -1;
}

// The "rect" children of a layout: in rows from the top-left cell, covering
// every cell of the grid exactly once, each inside the grid.
void checkAreas(const QDomElement& layout, const TestGridType& type)
{
    // One counter per cell, indexed row by row as y * w + x.
    QVector<int> cover(type.w * type.h, 0);
    QVector<QRect> larger;
    int count = 0;
    // Starting at -1 lets the first area begin at cell 0.
    int previousIndex = -1;
    for (QDomElement r = layout.firstChildElement("rect"); !r.isNull(); r = r.nextSiblingElement("rect")) {
        const QRect area(intAttribute(r, "x"), intAttribute(r, "y"), intAttribute(r, "w"), intAttribute(r, "h"));
        ++count;
        // An ASSERT in this void helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(area.isValid() && QRect(0, 0, type.w, type.h).contains(area))
            << "area " << count << " lies outside the grid";
        // In a grid 4 wide, an area at (2,1) has index 6, and the next area must start above 6.
        const int index = area.y() * type.w + area.x();
        EXPECT_GT(index, previousIndex) << "area " << count << " is out of row order";
        previousIndex = index;
        // Areas of more than one cell are collected in document order and compared with the type's
        // list.
        if (area.width() * area.height() > 1)
            larger << area;
        // QRect's right and bottom are inclusive: an area (0,0,2,2) has right and bottom 1 and
        // marks four cells.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++cover[y * type.w + x];
    }
    EXPECT_EQ(type.areas, count);
    EXPECT_EQ(type.larger, larger);
    // A 0 means a gap and a 2 an overlap.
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
    // Exactly three groups, titled as testGridTypeGroups lists them, in that order.
    ASSERT_EQ(3, groups.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QString(testGridTypeGroups()[i]), groups[i].attribute("text"));
        EXPECT_EQ(QString("folder"), groups[i].attribute("icon"));
    }

    // One cursor per group: each grid type takes the next layout of its group, so document order
    // must match testGridTypes order within a group.
    int next[3] = {};
    QVector<QVector<QDomElement>> members(3);
    for (int i = 0; i < 3; ++i)
        for (QDomElement l = groups[i].firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
            EXPECT_EQ(QString("layout"), l.tagName());
            members[i] << l;
        }
    // 29 layouts in all across the three groups.
    ASSERT_EQ(29, members[0].size() + members[1].size() + members[2].size());

    for (const TestGridType& type : testGridTypes()) {
        SCOPED_TRACE(type.id);
        // Guards the index before a group runs out of layouts.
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

// Global because a Qt message handler is a plain function with no context pointer.
QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// grab renders the widget off-screen; name() gives lowercase #rrggbb.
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
    // The previous handler is kept for restoring once the widgets are styled.
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    qApp->setStyleSheet(sheet);

    QWidget apply;
    apply.setObjectName("applyWidget");
    // WA_StyledBackground lets a plain widget or label paint the sheet's background rule.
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

    // Colours are read while the sheet is still set.
    const std::string applyColour = colourAt(apply, 10, 10);
    const std::string titleColour = colourAt(title, 1, 1);
    // Grabbed only to force polishing with the sheet; the images are thrown away.
    for (QWidget* w : {static_cast<QWidget*>(&tabs), static_cast<QWidget*>(&button),
                       static_cast<QWidget*>(&addressBook)})
        w->grab();

    // Sheet and handler are reset before any check, so later tests in the process run unstyled
    // with the normal handler.
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);

    // Any message collected while styling means Qt complained about the sheet.
    EXPECT_TRUE(g_messages.isEmpty()) << qPrintable(g_messages.join('\n'));
    EXPECT_EQ("#5e3700", applyColour);
    EXPECT_EQ("#000000", titleColour);
}
