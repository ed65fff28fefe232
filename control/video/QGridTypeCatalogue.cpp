/*
 * Loads the layout catalogue from XML. Each "group" becomes an item under the root element, and
 * each accepted "layout" becomes a child item of it, plus a QGridData stored by id. load always
 * starts from clear(), falls back to the built-in resource when the given file fails, and logs
 * every layout it rejects. The catalogue owns and deletes all grids.
 */
#include "QGridTypeCatalogue.h"

#include "AppLogInterface.h"
#include "QGridData.h"
#include "QXmlDocumentReader.h"

#include <QFile>

namespace {

const QString CatalogueItem = QStringLiteral("item");
const QString CatalogueText = QStringLiteral("text");
const QString CatalogueIcon = QStringLiteral("icon");

// False both when the file cannot be opened and when the reader rejects its content.
bool parseFile(const QString& file, QDomDocument& doc)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return QXmlDocumentReader::read(&in, &doc);
}

} // namespace

const QString QGridTypeCatalogue::BuiltInFile = QStringLiteral(":/data/default_layouts.xml");

QGridTypeCatalogue::QGridTypeCatalogue()
{
    clear();
}

QGridTypeCatalogue::~QGridTypeCatalogue()
{
    qDeleteAll(m_grids);
}

void QGridTypeCatalogue::load(const QString& file, AppLogInterface* log)
{
    clear();
    // source follows the file actually read, so log lines name the built-in file after a fallback.
    QString source = file;
    if (!parseFile(source, m_doc)) {
        source = BuiltInFile;
        // The failed parse may have left content behind, so the fallback starts from an empty
        // document.
        m_doc = QDomDocument();
        // When both reads fail, the catalogue stays as clear() left it: no grids and an empty
        // root.
        if (!parseFile(source, m_doc))
            return;
    }
    // Made after parsing so the root belongs to the document just read. It is filled by addGroup
    // first and only then appended to that document.
    m_root = m_doc.createElement(CatalogueItem);
    const QDomElement layouts = m_doc.firstChildElement(QStringLiteral("layouts"));
    for (QDomElement group = layouts.firstChildElement(QStringLiteral("group")); !group.isNull();
         group = group.nextSiblingElement(QStringLiteral("group")))
        addGroup(group, source, log);
    m_doc.appendChild(m_root);
}

QGridData* QGridTypeCatalogue::grid(const QString& id) const
{
    return m_grids.value(id);
}

// Leaves a valid, empty root element, so root() is usable before any load.
void QGridTypeCatalogue::clear()
{
    qDeleteAll(m_grids);
    m_grids.clear();
    m_doc = QDomDocument();
    m_root = m_doc.createElement(CatalogueItem);
}

void QGridTypeCatalogue::addGroup(const QDomElement& group, const QString& file, AppLogInterface* log)
{
    QDomElement groupItem = m_doc.createElement(CatalogueItem);
    groupItem.setAttribute(CatalogueText, group.attribute(CatalogueText));
    groupItem.setAttribute(CatalogueIcon, group.attribute(CatalogueIcon));
    m_root.appendChild(groupItem);
    for (QDomElement layout = group.firstChildElement(QStringLiteral("layout")); !layout.isNull();
         layout = layout.nextSiblingElement(QStringLiteral("layout"))) {
        const QString id = layout.attribute(QStringLiteral("id"));
        // The sides decide how many cells every layout of the type holds.
        const QSize sides(layout.attribute(QStringLiteral("w")).toInt(), layout.attribute(QStringLiteral("h")).toInt());
        if (!QGridData::isAcceptedSize(sides)) {
            if (log)
                log->write(QStringLiteral("Layout catalogue %1: grid type \"%2\" left out, %3 x %4 cells is outside "
                                          "1 to %5 per side")
                               .arg(file, id, layout.attribute(QStringLiteral("w")),
                                    layout.attribute(QStringLiteral("h")))
                               .arg(QGridData::MaxSide),
                           QStringLiteral("LayoutManager"));
            continue;
        }
        // A later type of the same id replaces the earlier one.
        if (!id.isEmpty()) {
            // take returns null for a new id, and deleting null does nothing.
            delete m_grids.take(id);
            m_grids.insert(id, new QGridData(layout));
        }
        // A type with an empty id still gets an item, with an empty "object", but no grid.
        QDomElement typeItem = m_doc.createElement(CatalogueItem);
        typeItem.setAttribute(CatalogueText, layout.attribute(CatalogueText));
        typeItem.setAttribute(CatalogueIcon, layout.attribute(CatalogueIcon));
        typeItem.setAttribute(QStringLiteral("object"), id);
        groupItem.appendChild(typeItem);
    }
}
