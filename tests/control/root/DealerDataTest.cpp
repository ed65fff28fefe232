// Branding data: names by mode from the built-in document or a reseller's
// bundle made with the resource compiler, placeholders filled in, and
// pictures from the bundle before the built-in set.
#include "QDealerData.h"
#include "RootServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

// Bundles go into the application folder that RootServiceTest provides. QDealerData objects made
// after makeBundle see the bundle, and those made after it is removed do not.
class DealerDataTest : public RootServiceTest
{
protected:
    // A bundle "system.dll" in the application folder made of the given
    // files, built in a folder of its own.
    void makeBundle(const QMap<QString, QByteArray>& files)
    {
        // The source files sit in a folder of their own so that rcc, which resolves the names in
        // bundle.qrc relative to the list's folder, compiles exactly the given files.
        QTemporaryDir source;
        ASSERT_TRUE(source.isValid());
        // Prefix "/" puts each file at the bundle's root under its own name, e.g. dealer.xml or
        // logo.png.
        QString qrc = "<!DOCTYPE RCC><RCC version=\"1.0\"><qresource prefix=\"/\">";
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            QFile file(source.path() + "/" + it.key());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
            qrc += "<file>" + it.key() + "</file>";
        }
        qrc += "</qresource></RCC>\n";
        QFile list(source.path() + "/bundle.qrc");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(qrc.toUtf8());
        // Closing flushes the list to disk before rcc reads it.
        list.close();
        // -binary makes rcc write a resource file that can be loaded at run time rather than C++
        // source.
        ASSERT_TRUE(runTool(KOV_RCC, {"-binary", list.fileName(), "-o", appFolder() + "/system.dll"}));
    }
};

// The picture of a file or pixmap in one format, for comparing.
QImage argb(const QImage& image)
{
    // QImage equality also compares the pixel format, and decoding can give different formats for
    // the same picture, so both sides are converted to ARGB32 first.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage builtinPicture(const QString& file)
{
    return argb(QImage(":/icons/dealer/" + file));
}

QByteArray pngOf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Client mode looks in the client element first and then at the root, so shortName gives AC and
// longName gives Acme Vision. With no server element, server mode uses the root's shortName, ACME.
const QByteArray kResellerDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<dealer><client><shortName>AC</shortName></client>"
                                     "<shortName>ACME</shortName><longName>Acme Vision</longName>"
                                     "<name>Acme</name></dealer>\n";

} // namespace

TEST_F(DealerDataTest, NamesComeByModeFromTheBuiltInDocument)
{
    struct Case
    {
        bool server;
        QString tag;
        QString expected;
    };
    // An unknown tag comes back as itself, and the empty tag as the empty string. name is the same
    // in both modes.
    const Case cases[] = {
        {false, "shortName", "KOV"},
        {true, "shortName", "NRV"},
        {false, "longName", "KOV Professional"},
        {true, "longName", "Narv-hybrid"},
        {false, "name", "Ordexsystems"},
        {true, "name", "Ordexsystems"},
        {false, "nothing", "nothing"},
        {false, "", ""},
    };
    QDealerData dealer;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.tag + (c.server ? " server" : " client")).toStdString());
        dealer.setServerMode(c.server);
        EXPECT_EQ(c.expected, dealer.string(c.tag));
    }
    dealer.setServerMode(false);
    EXPECT_EQ(QString("KOV"), dealer.shortName());
    EXPECT_EQ(QString("KOV Professional"), dealer.longName());
    EXPECT_EQ(QString("Ordexsystems"), dealer.name());
}

TEST_F(DealerDataTest, ReplacesEveryTagInBraces)
{
    QDealerData dealer;
    const QString about = dealer.string("about");
    ASSERT_NE(QString("about"), about);
    struct Case
    {
        QString text;
        QString expected;
    };
    // Only a name that is exactly a tag word in braces is replaced. "{missing}" becomes "missing"
    // because unknown tags yield their own name, and "{SHORTNAME}" becomes "SHORTNAME" because
    // names are case sensitive. Spaces, a dash or an empty name leave the braces as they are.
    const Case cases[] = {
        {"{longName} {about}", "KOV Professional " + about},
        {"{missing} tag", "missing tag"},
        {"{shortName}/{shortName}", "KOV/KOV"},
        {"{ shortName } {short-Name} {} {SHORTNAME}", "{ shortName } {short-Name} {} SHORTNAME"},
        {"no tags", "no tags"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.expected, dealer.replaceTaggedStrings(c.text));
    }
    QString result;
    // The method is also reachable by name through the meta-object, as the container calls it.
    EXPECT_TRUE(QMetaObject::invokeMethod(&dealer, "replaceTaggedStrings", Q_RETURN_ARG(QString, result),
                                          Q_ARG(QString, "{name}")));
    EXPECT_EQ(QString("Ordexsystems"), result);
}

TEST_F(DealerDataTest, PicturesWithoutABundleComeFromTheBuiltInSet)
{
    QDealerData dealer;
    dealer.setServerMode(true);
    // The mode picks the server or client picture and the argument picks dark (true) or light
    // (false).
    EXPECT_EQ(builtinPicture("camera_bitmap_server_dark.png"), argb(dealer.cameraBitmap(true).toImage()));
    EXPECT_EQ(builtinPicture("splash_screen_server.png"), argb(dealer.splashScreen().toImage()));
    dealer.setServerMode(false);
    EXPECT_EQ(builtinPicture("camera_bitmap_client_light.png"), argb(dealer.cameraBitmap(false).toImage()));
    EXPECT_EQ(builtinPicture("logo.png"), argb(dealer.logo().toImage()));
    EXPECT_EQ(builtinPicture("dealer_bitmap.png"), argb(dealer.dealerBitmap().toImage()));
    // A name found neither in a bundle nor in the built-in set gives a null pixmap.
    EXPECT_TRUE(dealer.pixmap("nothing.png").isNull());
}

TEST_F(DealerDataTest, AResellersBundleWinsOverTheBuiltInData)
{
    const QImage red = filledImage(8, 8, Qt::red);
    // The bundle's red logo must replace the built-in one, while splash_screen_server.png, which
    // the bundle lacks, still comes from the built-in set.
    makeBundle({{"dealer.xml", kResellerDocument}, {"logo.png", pngOf(red)}});
    {
        QDealerData dealer;
        EXPECT_EQ(QString("AC"), dealer.shortName());
        EXPECT_EQ(QString("Acme Vision"), dealer.longName());
        dealer.setServerMode(true);
        // No server names in the bundle: the root's own tags serve.
        EXPECT_EQ(QString("ACME"), dealer.shortName());
        EXPECT_EQ(QString("Acme"), dealer.name());
        // url is missing from the reseller's document and comes back as the tag name. Once a
        // bundle document exists, the built-in document is not consulted for names.
        EXPECT_EQ(QString("url"), dealer.string("url"));
        EXPECT_EQ(red, argb(dealer.logo().toImage()));
        EXPECT_EQ(builtinPicture("splash_screen_server.png"), argb(dealer.splashScreen().toImage()));
    }
    // The bundle goes with its branding data.
    ASSERT_TRUE(QFile::remove(appFolder() + "/system.dll"));
    // Built after the file is removed, this object is back to the built-in names and logo.
    QDealerData builtin;
    EXPECT_EQ(QString("KOV"), builtin.shortName());
    EXPECT_EQ(builtinPicture("logo.png"), argb(builtin.logo().toImage()));
}

TEST_F(DealerDataTest, ABundleWhoseDocumentDoesNotParseLeavesTagNames)
{
    // A document that does not parse yields tag names as values, e.g. "shortName". The built-in
    // document is not used in its place, although pictures still come from the built-in set.
    makeBundle({{"dealer.xml", "<dealer><client>"}});
    QDealerData dealer;
    EXPECT_EQ(QString("shortName"), dealer.shortName());
    EXPECT_EQ(builtinPicture("logo.png"), argb(dealer.logo().toImage()));
}

TEST_F(DealerDataTest, IsReachableByNameFromTheContainer)
{
    QDealerData dealer;
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(&dealer, "string", Q_RETURN_ARG(QString, result),
                                          Q_ARG(QString, "shortName")));
    EXPECT_EQ(QString("KOV"), result);
    DealerDataInterface* table = &dealer;
    // The interface must be reachable through both its class name and its interface id.
    EXPECT_EQ(table, dealer.qt_metacast("DealerDataInterface"));
    EXPECT_EQ(table, dealer.qt_metacast("com.ordex.Kov.DealerDataInterface/1.0"));
    EXPECT_EQ(&dealer, dealer.qt_metacast("QDealerData"));
    expectComIdentity(dealer.metaObject(), "QDealerData");
}
