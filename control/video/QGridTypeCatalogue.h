#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>

class AppLogInterface;
class QGridData;

// The grid types of the layout catalogue: an XML file of "group" elements
// holding "layout" elements (id, text, icon, w, h and their "rect" cells),
// read once into a grid per type id and an item tree of groups and types.
class QGridTypeCatalogue
{
    Q_DISABLE_COPY(QGridTypeCatalogue)

public:
    static const QString BuiltInFile;

    QGridTypeCatalogue();
    ~QGridTypeCatalogue();

    // Reads the file, or the built-in catalogue when the file cannot be read
    // or is no well-formed XML. A type whose grid is outside the accepted
    // sides is left out with a line in the log (may be null).
    void load(const QString& file, AppLogInterface* log);

    // The root item: one item per group ("text", "icon"), holding one item
    // per type ("text", "icon", "object" = the type id).
    const QDomElement& root() const { return m_root; }
    // Null when there is no such type.
    QGridData* grid(const QString& id) const;
    const QHash<QString, QGridData*>& grids() const { return m_grids; }

private:
    void clear();
    void addGroup(const QDomElement& group, const QString& file, AppLogInterface* log);

    QDomDocument m_doc;
    QDomElement m_root;
    QHash<QString, QGridData*> m_grids;
};
