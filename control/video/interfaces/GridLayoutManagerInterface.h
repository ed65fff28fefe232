#pragma once

#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QtPlugin>

class GridDataInterface;
class GridLayoutSettingsInterface;
class QDomNode;
class QGridData;
class QGridLayoutSettings;

// The grid types of the layout catalogue and the operator's tree of layout
// groups ("layoutGroup." + uuid, the root "layoutGroup.root") and layouts
// ("layout." + uuid), kept per server, with the settings of every layout.
// GUI thread only. The slot order is binding.
class GridLayoutManagerInterface
{
public:
    // Why layoutChanged was signalled.
    enum ChangeReason {
        TreeReloaded = 0,
        GroupAdded = 1,
        LayoutAdded = 2,
        ElementDeleted = 3,
        TextChanged = 4,
        IconChanged = 5,
        ElementMoved = 6,
    };

    virtual ~GridLayoutManagerInterface() = default;

    // The root item of the grid-type tree: groups holding grid types.
    virtual const QDomElement& types() = 0;
    // Null when there is no such type.
    virtual GridDataInterface* gridType(const QString& id) = 0;
    // The root item of the layout tree.
    virtual const QDomElement& layouts() = 0;
    // Appends a deep copy of the layout tree to the node.
    virtual void appendTree(QDomNode& parent) = 0;
    // The new group's id; empty when refused (empty uuid or text, parent
    // missing or no group, a value the stored tree could not read back),
    // with a log line. An empty parent is the root.
    virtual QString addGroup(const QString& uuid, const QString& text, const QString& parentGroup) = 0;
    // The new layout's id, its areas filled with the cameras of all devices;
    // empty when refused (as addGroup, or the layout exists).
    virtual QString addLayout(const QString& uuid, const QString& type, const QString& text, int time,
                              const QString& parentGroup) = 0;
    // Removes the element with everything below it; the removed layouts are
    // disabled, and their stored settings go at the next save.
    virtual void deleteElement(const QString& id) = 0;
    // (layout id, display time in seconds) of every layout below the group,
    // in document order, depth first.
    virtual QList<QPair<QString, int>> groupLayouts(const QString& group) = 0;
    // True when the element holds the text (also when it did already); false
    // when refused (no such element, an empty text, one the stored tree
    // could not read back), with a log line.
    virtual bool setElementText(const QString& id, const QString& text) = 0;
    virtual QString elementText(const QString& id) = 0;
    virtual void setElementTime(const QString& id, int time) = 0;
    // 0 when the element or its time is missing.
    virtual int elementTime(const QString& id) = 0;
    virtual bool isRegistered(const QString& id) = 0;
    virtual bool isGroup(const QString& id) = 0;
    virtual QString rootGroup() = 0;
    virtual GridLayoutSettingsInterface* layoutSettings(const QString& id) = 0;
    // Moves the element into the target group (first) or right after the
    // target layout; nothing when the target lies inside the element.
    virtual void relocateElements(const QString& element, const QString& target) = 0;
    virtual QGridData* gridTypeObject(const QString& id) = 0;
    // The settings of the layout, made on the first request and kept while
    // connected.
    virtual QGridLayoutSettings* layout(const QString& id) = 0;
};

Q_DECLARE_INTERFACE(GridLayoutManagerInterface, "com.ordex.Kov.GridLayoutManagerInterface/1.0")
