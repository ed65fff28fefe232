// The icon manager: resolving dotted names against the user folder and the
// built-in icons, the state variants, the list of names, the icon map and
// names that must never reach the file system.
#include "QIconManager.h"
#include "RootServiceFixture.h"

#include <QFile>
#include <QPixmap>
#include <QSignalSpy>

namespace {

// Each call to makeManager builds a fresh manager on the fixture's root, so a second manager in
// one test starts with an empty cache and reads the stored icon map again; the map test depends on
// this.
class IconManagerTest : public RootServiceTest
{
protected:
    std::unique_ptr<QIconManager> makeManager()
    {
        auto icons = std::make_unique<QIconManager>();
        // The manager is initialised with the fixture's root before it is returned, so no test
        // calls icon() on a manager that has not been initialised.
        icons->init(&m_kov);
        return icons;
    }
};

// Renders at the size the icon reports for a 32x32 request (actualSize never exceeds the request)
// and converts to ARGB32, so pixel() gives plain rgba values that colorAt and the alpha scan can
// compare.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(icon.actualSize(QSize(32, 32))).toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor colorAt(const QIcon& icon, int x, int y)
{
    return QColor::fromRgba(imageOf(icon).pixel(x, y));
}

// Allows each of the four channels to differ by at most 1, which absorbs rounding when a ground is
// blended under the icon; for example 188 against 189 passes and 188 against 190 fails.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1 &&
           qAbs(a.alpha() - b.alpha()) <= 1;
}

} // namespace

TEST_F(IconManagerTest, ResolvesTheLongestDottedPrefixAndTheUserFileWins)
{
    // The built-in set has a "video" icon too; the user's file wins.
    writeImage("icons/video.png", filledImage(10, 20, Qt::red));
    auto icons = makeManager();

    // No file carries the whole dotted name, so the lookup drops trailing parts until "video"
    // matches, and the user folder's file is chosen over the built-in one.
    const QIcon icon = icons->icon("video.live.0.cam1.2", 0);
    ASSERT_FALSE(icon.isNull());
    // The user file is 10x20 but comes back as 32x32, with red even at the corner (31,31), so the
    // file is stretched to fill the square and its proportions are not kept.
    EXPECT_EQ(QSize(32, 32), icon.actualSize(QSize(64, 64)));
    EXPECT_EQ(QColor(Qt::red), colorAt(icon, 16, 16));
    EXPECT_EQ(QColor(Qt::red), colorAt(icon, 31, 31));

    // Cached under "video" for the run: the file is not read again.
    ASSERT_TRUE(QFile::remove(appFolder() + "/icons/video.png"));
    // Once the file is deleted, the bare name and a second name with the same prefix still give
    // the red icon with the same cache key, so the result was cached under the matched prefix and
    // not under the full name.
    EXPECT_EQ(icon.cacheKey(), icons->icon("video", 0).cacheKey());
    EXPECT_EQ(QColor(Qt::red), colorAt(icons->icon("video.arch.1.cam2.1", 0), 16, 16));

    // A built-in icon comes at its own size; nothing at all gives a null icon.
    const QIcon close = icons->icon("close.window", 0);
    EXPECT_FALSE(close.isNull());
    // The size is compared with the resource image at a 256 request, which shows that built-in
    // icons are not scaled to 32 the way the user file was.
    EXPECT_EQ(QPixmap(":/icons/close.png").size(), close.actualSize(QSize(256, 256)));
    EXPECT_TRUE(icons->icon("nothing.at.all", 0).isNull());
}

TEST_F(IconManagerTest, StatesUseTheirOwnFilesOrDeriveFromThePlainIcon)
{
    // The left half is transparent and the right half is opaque blue, so a derived state shows its
    // ground colour at the left probe (4,16) and keeps the blue at the right probe (28,16).
    QImage halves = filledImage(32, 32, Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            halves.setPixel(x, y, qRgba(0, 0, 255, 255));
    writeImage("icons/lamp.png", halves);
    // switch has its own on_ file but no off_ file, so the on state uses the green file and the
    // off state falls back to the blue plain icon.
    writeImage("icons/on_switch.png", filledImage(32, 32, Qt::green));
    writeImage("icons/switch.png", filledImage(32, 32, Qt::blue));
    auto icons = makeManager();
    const QIcon plain = icons->icon("lamp.1", 0);

    struct Case
    {
        const char* what;
        QString object;
        int state;
        QColor left;
        QColor right;
    };
    // State 1 puts an opaque orange ground under the plain icon and state 3 puts a brown of alpha
    // 192 under it; states 2 and 9 leave the plain icon unchanged, and its transparent left half
    // stays transparent.
    const Case cases[] = {
        {"on: over orange", "lamp.1", 1, QColor(188, 111, 0, 255), QColor(0, 0, 255)},
        {"unconnected: over translucent brown", "lamp.1", 3, QColor(94, 55, 0, 192), QColor(0, 0, 255)},
        {"off: the plain icon", "lamp.1", 2, QColor(Qt::transparent), QColor(0, 0, 255)},
        {"a state of no meaning: the plain icon", "lamp.1", 9, QColor(Qt::transparent), QColor(0, 0, 255)},
        {"on with its own file", "switch.2", 1, QColor(Qt::green), QColor(Qt::green)},
        {"off without its own file", "switch.2", 2, QColor(Qt::blue), QColor(Qt::blue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QIcon icon = icons->icon(c.object, c.state);
        ASSERT_FALSE(icon.isNull());
        // If the check fails, the actual left colour is printed as #AARRGGBB so the difference can
        // be read.
        EXPECT_TRUE(near(c.left, colorAt(icon, 4, 16))) << colorAt(icon, 4, 16).name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(near(c.right, colorAt(icon, 28, 16)));
        // Made once, then cached.
        EXPECT_EQ(icon.cacheKey(), icons->icon(c.object, c.state).cacheKey());
    }
    // The off state gives back the very object cached for state 0, not a copy with a new cache
    // key.
    EXPECT_EQ(plain.cacheKey(), icons->icon("lamp.1", 2).cacheKey());

    // The built-in video icon has no "on_" file: a pixel it leaves clear
    // shows the orange ground.
    const QImage video = imageOf(icons->icon("video", 0));
    // The scan goes row by row for the first fully transparent pixel and stops there; (-1,-1)
    // means none was found, and the ASSERT ends the test if the built-in icon covers every pixel.
    QPoint clear(-1, -1);
    for (int y = 0; y < video.height() && clear.x() < 0; ++y)
        for (int x = 0; x < video.width() && clear.x() < 0; ++x)
            if (qAlpha(video.pixel(x, y)) == 0)
                clear = QPoint(x, y);
    ASSERT_GE(clear.x(), 0);
    const QIcon on = icons->icon("video.live.0.cam1.2", 1);
    // The comparison is exact rather than near(), because where the icon is fully clear only the
    // orange ground is left.
    EXPECT_EQ(QColor(188, 111, 0, 255), colorAt(on, clear.x(), clear.y()));
    EXPECT_EQ(on.cacheKey(), icons->icon("video.live.0.cam1.2", 1).cacheKey());
    // Nothing to derive from: nothing.
    EXPECT_TRUE(icons->icon("nothing", 1).isNull());
}

TEST_F(IconManagerTest, NamesThatCouldLeaveTheIconFoldersAreNeverLookedUp)
{
    // Every target file exists and is red, so a null icon shows that the name was refused, not
    // just that nothing was found.
    writeImage("secret.png", filledImage(8, 8, Qt::red));
    writeImage("icons/sub/inner.png", filledImage(8, 8, Qt::red));
    writeImage("icons/a..b.png", filledImage(8, 8, Qt::red));
    auto icons = makeManager();
    // Parent references, both kinds of slash, and ".." anywhere in the name are refused, including
    // "a..b", whose file lies inside the icons folder.
    for (const char* name : {"../secret", "sub/inner", "sub\\inner", "..", "a..b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(icons->icon(name, 0).isNull());
    }
    // A name of the icon map is an object name too.
    icons->setIcon(QString("camera"), QString("../secret"));
    EXPECT_TRUE(icons->icon("camera", 0).isNull());
}

TEST_F(IconManagerTest, ListsTheNamesAnOperatorMayChoose)
{
    // Every file exists, but names that start with a state prefix or with kov, addressbar_,
    // placeholder_, narv_hybrid or layout.id must stay out of the list, while "mine" and "video"
    // must appear.
    for (const char* file : {"mine", "on_mine", "off_mine", "unc_mine", "kovlogo", "addressbar_x", "placeholder_y",
                             "narv_hybrid2", "layout.id.7", "video"})
        writeImage(QString("icons/%1.png").arg(file), filledImage(4, 4, Qt::red));
    // A file that is not .png must not be listed.
    writeFile("icons/readme.txt", "no icon");
    auto icons = makeManager();
    // Icons set at run time are listed too, but "layout.id.9" is still filtered out by its prefix.
    icons->setIcon(QString("runtime"), QIcon(QPixmap::fromImage(filledImage(4, 4, Qt::red))));
    icons->setIcon(QString("layout.id.9"), QIcon(QPixmap::fromImage(filledImage(4, 4, Qt::red))));
    // Resolving "mine.sub" caches "mine", so the list must not show it twice, once from the folder
    // and once from the cache.
    icons->icon("mine.sub", 0);

    const QStringList names = icons->iconNames();
    for (const char* expected : {"mine", "runtime", "video", "close", "layout"})
        EXPECT_TRUE(names.contains(expected)) << expected;
    for (const QString& name : names)
        for (const char* prefix : {"on_", "off_", "unc_", "kov", "addressbar_", "placeholder_", "narv_hybrid",
                                   "layout.id"})
            EXPECT_FALSE(name.startsWith(prefix)) << name.toStdString();
    // A copy with duplicates removed and then sorted must equal the list itself, so iconNames
    // returns names already sorted and unique.
    QStringList sorted = names;
    sorted.removeDuplicates();
    sorted.sort();
    EXPECT_EQ(sorted, names);
    EXPECT_FALSE(names.contains("readme"));
}

TEST_F(IconManagerTest, TheIconMapIsStoredOnEveryChange)
{
    auto icons = makeManager();
    QSignalSpy changes(icons.get(), &QIconManager::iconChanged);

    // The string overload maps one object to another icon name, emits iconChanged with the
    // object's name, and writes the whole map under iconManager/iconMap.
    icons->setIcon(QString("layout.id.5"), QString("close"));
    ASSERT_EQ(1, changes.count());
    EXPECT_EQ(QString("layout.id.5"), changes.takeFirst().at(0).toString());
    // A mapped object resolves to the same cached icon as the name it is mapped to.
    EXPECT_EQ(icons->icon("close", 0).cacheKey(), icons->icon("layout.id.5", 0).cacheKey());
    EXPECT_EQ(QVariantHash({{"layout.id.5", "close"}}), local("iconManager")->value("iconMap").toHash());

    // The same choice again: no signal, no write.
    local("iconManager")->setValue("iconMap", "untouched");
    icons->setIcon(QString("layout.id.5"), QString("close"));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(QString("untouched"), local("iconManager")->value("iconMap").toString());

    icons->setIcon(QString("layout.id.6"), QString("video"));
    icons->resetIcon("layout.id.7");
    // Only the setIcon call emitted; resetting "layout.id.7", which was never mapped, emits
    // nothing.
    ASSERT_EQ(1, changes.count());
    changes.clear();

    // A reset is stored at once: the next start does not bring the icon back.
    icons->resetIcon("layout.id.5");
    ASSERT_EQ(1, changes.count());
    // The fresh manager reads the stored map: "layout.id.5" falls back by prefix to the built-in
    // "layout", and "layout.id.6" still maps to "video".
    auto next = makeManager();
    EXPECT_EQ(QVariantHash({{"layout.id.6", "video"}}), local("iconManager")->value("iconMap").toHash());
    EXPECT_EQ(next->icon("layout", 0).cacheKey(), next->icon("layout.id.5", 0).cacheKey());
    EXPECT_EQ(next->icon("video", 0).cacheKey(), next->icon("layout.id.6", 0).cacheKey());

    // Icons set at run time are cached only: no signal, nothing stored.
    QSignalSpy nextChanges(next.get(), &QIconManager::iconChanged);
    next->setIcon(QString("runtime"), QIcon(QPixmap::fromImage(filledImage(4, 4, Qt::red))));
    EXPECT_FALSE(next->icon("runtime", 0).isNull());
    EXPECT_TRUE(nextChanges.isEmpty());
    // qt_metacast must return the same interface pointer for the short interface name and for the
    // full interface id string, and the object itself for the class name.
    IconManagerInterface* table = next.get();
    EXPECT_EQ(table, next->qt_metacast("IconManagerInterface"));
    EXPECT_EQ(table, next->qt_metacast("com.ordex.Kov.IconManagerInterface/1.0"));
    EXPECT_EQ(next.get(), next->qt_metacast("QIconManager"));
}
