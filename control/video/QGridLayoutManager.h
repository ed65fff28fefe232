#pragma once

#include "GridLayoutManagerInterface.h"
#include "QGridLayoutSettings.h"
#include "QGridTypeCatalogue.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QIcon>
#include <QObject>

#include <functional>

class KovInterface;

// Keeps the grid types of the layout catalogue (read once at start: the
// file "layouts.xml" of the application folder, else the built-in one) and
// the operator's tree of layout groups and layouts, stored per server as item
// XML in the group "layoutManager" (key "xml"), with the settings object of
// every layout. The tree is written at once after every change; the layouts
// save themselves. The tree's text is stored only once it reads back through
// the reader that loads it; values that would not read back are refused
// where they enter, and mended where a stored tree brings them, as are ids
// that repeat. A stored tree that cannot be read (or a file without one) is
// shown empty and kept as stored; before the first change is written over
// it, the file is copied aside. Other windows of the profile (processes of
// their own) store the tree too: a change is applied to the tree as stored
// now, read again when it changed since this window last loaded or stored
// it, so that no window takes back another's change. Every refusal has a
// log line and an answer apart from success; nothing is changed before the
// connect. Reachable from the ActiveX container. GUI thread only.
class QGridLayoutManager : public QObject, public GridLayoutManagerInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{2325D0E8-354D-46AF-B2CC-0E47AB475D66}")
    Q_CLASSINFO("InterfaceID", "{6CFD6A62-13E2-40CF-AB13-A8CA431F2809}")
    Q_CLASSINFO("EventsID", "{29E35A74-04B1-4AF1-B0A3-92719346E1B2}")
    Q_CLASSINFO("ToSuperClass", "QGridLayoutManager")
    Q_INTERFACES(GridLayoutManagerInterface)
    Q_DISABLE_COPY(QGridLayoutManager)

public:
    QGridLayoutManager(KovInterface* kov, QObject* parent);
    // Deletes every grid type and every layout object.
    ~QGridLayoutManager() override;

    // Once, after the root's managers are made: reads the catalogue and the
    // tree.
    void initialize();

    // GridLayoutManagerInterface
    const QDomElement& types() override;
    GridDataInterface* gridType(const QString& id) override;
    const QDomElement& layouts() override;
    void appendTree(QDomNode& parent) override;
    Q_INVOKABLE QString addGroup(const QString& uuid, const QString& text, const QString& parentGroup) override;
    Q_INVOKABLE QString addLayout(const QString& uuid, const QString& type, const QString& text, int time,
                                  const QString& parentGroup) override;
    Q_INVOKABLE void deleteElement(const QString& element) override;
    QList<QPair<QString, int>> groupLayouts(const QString& group) override;
    Q_INVOKABLE bool setElementText(const QString& element, const QString& text) override;
    Q_INVOKABLE QString elementText(const QString& element) override;
    Q_INVOKABLE void setElementTime(const QString& element, int time) override;
    Q_INVOKABLE int elementTime(const QString& element) override;
    Q_INVOKABLE bool isRegistered(const QString& element) override;
    Q_INVOKABLE bool isGroup(const QString& element) override;
    Q_INVOKABLE QString rootGroup() override;
    GridLayoutSettingsInterface* layoutSettings(const QString& layout) override;
    QGridData* gridTypeObject(const QString& id) override;
    Q_INVOKABLE QGridLayoutSettings* layout(const QString& layout) override;

    // Why the last change refused was refused, as its log line says: for a
    // view that tells the operator.
    const QString& lastRefusal() const { return m_lastRefusal; }

public slots:
    void relocateElements(const QString& elementObject1, const QString& elementObject2) override;
    // A null icon gives a grid type its grid's picture again.
    void changeIcon(const QString& layout, const QIcon& icon);
    // An icon file of the icon folders; an empty name resets the icon.
    void changeIcon(const QString& layout, const QString& icon);
    // Drops every layout object once the connection is down.
    void onConnectionStateChanged();
    // Reloads the tree of the connected server.
    void onLoadSettings();
    // Writes the changed layouts and removes the stored deleted ones.
    void onSaveSettings();

signals:
    void layoutChanged(const QString& id, int reason);

private:
    // What a change did to the tree in memory.
    enum class TreeChange
    {
        Refused,
        None,
        Made,
    };
    // What became of a changed tree to store.
    enum class TreeStore
    {
        Stored,
        Refused,
        // Another window stored the tree after this one read it: the stored
        // tree was loaded again, the change not stored.
        Changed,
    };

    void resetTree();
    void loadTree();
    // Applies `change` to the tree as stored now and stores the changed
    // tree: first the stored tree is read again, and loaded when another
    // window stored it since; should another window store it between that
    // read and the write, it is loaded again and the change applied anew.
    // `change` looks up what it needs in the tree it is given each time,
    // and logs its own refusals. Refused, with a log line, before the
    // connect.
    TreeChange changeTree(const QString& notDone, const std::function<TreeChange()>& change);
    // Loads the stored tree again when it is not the text this window last
    // loaded or stored; false, with the refusal logged, when it cannot be
    // read.
    bool followStoredTree(const QString& notDone);
    // Runs `decide` on the stored tree's text as the file holds it now,
    // under the group's lock and the lock that keeps the writers of the
    // settings folder apart in every process, and writes the text it gives
    // back (true) before either is let go. False, with the refusal logged
    // and the stored tree shown again, when the locks or the file cannot be
    // had.
    bool exchangeStoredTree(const std::function<bool(const QString& stored, QString* text)>& decide,
                            const QString& notDone);
    // Gives each element of the tree just loaded whose id an element before
    // it has (the root first, then depth first), and each layout whose
    // settings are named as an earlier layout's, a fresh id; one log line
    // for all. Returns the mended layouts with their grid types.
    QList<QPair<QString, QString>> mendRepeatedIds();
    // Replaces, in every value of the tree just read from the text, each
    // character it could not read back once written; one log line for all
    // of them. False, with the reader's error, when the mended tree does
    // not read.
    bool mendStoredTree(const QString& text, QDomDocument* doc, QString* error, int* line);
    // Stores the tree's text over the text this window last loaded or
    // stored; refused when it would not read back, another handle holds the
    // group's lock, or an unreadable stored tree cannot be copied first:
    // then nothing is stored, the refusal is logged with what was not done,
    // and the stored tree is loaded again. Changed, when another window
    // stored the tree since. Every change of the tree is stored here.
    TreeStore saveTree(const QString& notDone);
    void refuseTree(const QString& reason, const QString& notDone);
    // Whether an element of that many levels fits below the parent: a tree
    // deeper than a stored tree may be would not be read back.
    bool fitsBelow(const QDomNode& parent, int levels, const QString& notDone);
    // Whether the tree, once stored, reads the value back; the refusals of
    // these are logged with what was not done.
    bool takesValue(const QString& what, const QString& value, const QString& notDone);
    // The same for a value that must not be empty either.
    bool takesName(const QString& what, const QString& value, const QString& notDone);
    // Whether no element has the id already (the root's included).
    bool isNewId(const QString& id, const QString& what, const QString& notDone);
    // Whether a layout of the id can keep its cells apart from every other
    // layout: its settings name is a valid group name, short enough for its
    // file, and no other layout's.
    bool keepsSettingsApart(const QString& id, const QString& notDone);
    // The log line of a refused call: why, and what was not done.
    void refuse(const QString& reason, const QString& notDone);
    // Copies the stored tree's file, as it lies on disk, to a hidden file
    // beside it named after its contents (`copy`; empty when there is no
    // file); false with `failure` when the copy cannot be made.
    bool keepUnreadableTree(QString* copy, QString* failure);
    void createLayoutsBelow(const QDomElement& element);
    void fillNewLayout(QGridLayoutSettings* layout);
    void disableLayoutsOf(const QDomElement& element);
    // The item whose "object" is the id: the root itself, else the first
    // one depth first.
    QDomElement findElement(const QString& id) const;
    // Whether the node lies below the element.
    static bool isInside(const QDomNode& node, const QDomElement& element);
    // The icon shown for a grid type or layout id; a file name when the icon
    // is null, a reset when both are empty.
    void publishIcon(const QString& id, const QIcon& icon, const QString& file);
    // The group a new element goes into; null, with the refusal logged,
    // when it is no group.
    QDomElement targetGroup(const QString& parentGroup, const QString& notDone);
    bool isGroupElement(const QDomElement& element) const;
    bool hasServer() const;
    bool isDisconnected() const;
    void log(const QString& message);

    KovInterface* const m_kov;
    QGridTypeCatalogue m_types;
    QDomElement m_treeRoot;
    QDomDocument m_treeDoc;
    QHash<QString, QGridLayoutSettings*> m_layoutObjects;
    // While the stored tree's layouts are made: no signal per layout.
    bool m_loadingTree = false;
    // The stored tree could not be read and has not been written over yet.
    bool m_unreadableTreeStored = false;
    // The stored tree's text as this window last loaded or stored it.
    QString m_storedText;
    QString m_lastRefusal;
};
