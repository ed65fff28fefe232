#pragma once

#include <QList>
#include <QString>

class KovInterface;
class QWidget;

// One entry of core's list of recording servers. An entry whose address,
// login and password are all empty is a free slot: removing a server empties
// its entry, so the others keep their positions and ids.
struct OvraServerEntry
{
    QString address;
    int port = 0;
    QString login;
    QString password;

    bool isFree() const { return address.isEmpty() && login.isEmpty() && password.isEmpty(); }
};

// The id core serves entry `index` under: "ovra." and index + 1, at least
// three digits; empty for -1.
QString ovraServerId(int index);
// The entry index of such an id, -1 for any other id.
int ovraServerIndex(const QString& id);

// The list as core keeps it; every call waits for core's answer with the
// command wait dialog parented to `waitParent`. The passwords travel as
// plain fields, the form core stores and other workstations read.
bool getOvraServerList(KovInterface* root, QWidget* waitParent, QList<OvraServerEntry>& servers);
bool setOvraServerList(KovInterface* root, QWidget* waitParent, const QList<OvraServerEntry>& servers);

// Changes of a list in memory. `placeOvraServer` writes the entry at
// `index`, or for -1 into the first free slot else at the end; the position
// written, -1 for an index outside the list. `clearOvraServer` empties the
// entry at `index`; the index, -1 outside the list.
int placeOvraServer(QList<OvraServerEntry>& servers, int index, const OvraServerEntry& entry);
int clearOvraServer(QList<OvraServerEntry>& servers, int index);

// Read, change and write back core's list; the position changed, -1 when the
// index is outside the list or a command failed.
int addOvraServer(KovInterface* root, QWidget* waitParent, int index, const QString& address, int port,
                  const QString& login, const QString& password);
int removeOvraServer(KovInterface* root, QWidget* waitParent, int index);
int removeOvraServerById(KovInterface* root, QWidget* waitParent, const QString& id);
