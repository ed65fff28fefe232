/*
 * Supplies the branding names, texts and pictures. The constructor maps the optional bundle under
 * the ":/dealer" root and reads the branding XML, trying the bundle's copy first and the built-in
 * copy second. A name comes from the mode's element under the document root, then from a direct
 * child, and otherwise is the tag itself. Pictures are looked up by file name, bundle first, and
 * cached by name.
 */
#include "QDealerData.h"

#include "ApplicationFolder.h"
#include "QXmlDocumentReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QResource>

namespace {

const char* const kMapRoot = "/dealer";

} // namespace

QDealerData::QDealerData(QObject* parent)
    : QObject(parent)
    , m_bundle(applicationFolder() + "/system.dll")
{
    // This is false when the file is absent or is not a resource bundle, and the bundle paths are
    // then never tried for pictures.
    m_bundleRegistered = QResource::registerResource(m_bundle, kMapRoot);

    QFile file(":/dealer/dealer.xml");
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(":/icons/dealer/dealer.xml");
        if (!file.open(QIODevice::ReadOnly))
            return;
    }
    // A document that does not parse is cleared, so every name falls back to its tag.
    if (!QXmlDocumentReader::read(&file, &m_document))
        m_document.clear();
}

// The bundle goes with the branding data, so that a control made again in
// the same process reads the bundle that lies there then.
QDealerData::~QDealerData()
{
    if (m_bundleRegistered)
        QResource::unregisterResource(m_bundle, kMapRoot);
}

void QDealerData::setServerMode(bool server)
{
    m_server = server;
}

QString QDealerData::modeSuffix() const
{
    return m_server ? "_server" : "_client";
}

QPixmap QDealerData::cameraBitmap(bool dark)
{
    return pixmap("camera_bitmap" + modeSuffix() + (dark ? "_dark" : "_light") + ".png");
}

QPixmap QDealerData::dealerBitmap()
{
    return pixmap("dealer_bitmap.png");
}

QPixmap QDealerData::logo()
{
    return pixmap("logo.png");
}

QPixmap QDealerData::splashScreen()
{
    return pixmap("splash_screen" + modeSuffix() + ".png");
}

QPixmap QDealerData::pixmap(const QString& fileName)
{
    QPixmap picture = m_pixmaps.value(fileName);
    // A cached picture skips both loads; for "logo.png" the bundle's ":/dealer/logo.png" is tried
    // before the built-in copy.
    if (picture.isNull() && m_bundleRegistered && picture.load(":/dealer/" + fileName))
        m_pixmaps.insert(fileName, picture);
    if (picture.isNull()) {
        picture.load(":/icons/dealer/" + fileName);
        // The picture is cached even when it stays null, and later calls read that as a miss and
        // load again.
        m_pixmaps.insert(fileName, picture);
    }
    return picture;
}

QString QDealerData::name()
{
    return string("name");
}

QString QDealerData::longName()
{
    return string("longName");
}

QString QDealerData::shortName()
{
    return string("shortName");
}

QString QDealerData::string(const QString& tagName)
{
    // An empty tag would match any element.
    if (tagName.isEmpty())
        return tagName;
    const QDomElement root = m_document.documentElement();
    QDomElement element = root.firstChildElement(m_server ? "server" : "client").firstChildElement(tagName);
    if (element.isNull())
        element = root.firstChildElement(tagName);
    return element.isNull() ? tagName : element.text();
}

QString QDealerData::replaceTaggedStrings(const QString& oldText)
{
    static const QRegularExpression tag("\\{(\\w+)\\}", QRegularExpression::UseUnicodePropertiesOption);
    QString text = oldText;
    QRegularExpressionMatchIterator it = tag.globalMatch(oldText);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // "{name} v2" becomes the text of the element name followed by " v2"; an unknown tag is
        // replaced by its own name without braces.
        text.replace('{' + name + '}', string(name), Qt::CaseSensitive);
    }
    return text;
}
