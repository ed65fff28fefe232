/*
 * Keeps core's list of recording servers in step with the control. Every change reads the whole
 * list, edits it in memory by position and writes it all back, and each command is waited for
 * under the command wait dialog. Positions matter because core serves entry i under the id
 * ovraServerId(i), so a removal empties an entry instead of dropping it. runListCommand is the one
 * path to core, through the proxy of the server list object.
 */
#include "OvraServerList.h"

#include "CoreMessage.h"
#include "CoreObject.h"
#include "IfObjectProxy.h"
#include "IfOvraMessages.h"
#include "KovInterface.h"
#include "QCmdDialog.h"

namespace {

const QString kListObject = QStringLiteral("object.OvraConnectionManager.kov");
const QString kIdPrefix = QStringLiteral("ovra.");

// Sends the command to the server list object and waits for it; false when
// the object is missing or the command did not succeed.
bool runListCommand(KovInterface* root, QWidget* waitParent, IfCmd* command)
{
    QIfPtr<IfObjectProxy> proxy = queryCoreObject<IfObjectProxy>(root->app(), kListObject);
    if (!proxy || !command)
        return false;
    proxy->send(command);
    return QCmdDialog::run(command, waitParent);
}

} // namespace

QString ovraServerId(int index)
{
    if (index == -1)
        return QString();
    // Index 0 gives "ovra.001" and 1234 gives "ovra.1235"; the width of three is only a minimum.
    return kIdPrefix + QStringLiteral("%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

int ovraServerIndex(const QString& id)
{
    if (!id.startsWith(kIdPrefix))
        return -1;
    // The part after the first dot, less one: "ovra.007" gives 6, while "ovra.", "ovra.000" or
    // "ovra.x" give -1, as toInt returns 0.
    return id.section(QLatin1Char('.'), 1, 1).toInt() - 1;
}

bool getOvraServerList(KovInterface* root, QWidget* waitParent, QList<OvraServerEntry>& servers)
{
    if (!root)
        return false;
    QIfPtr<IfGetOvraServerList> command = makeCoreMessage<IfGetOvraServerList>(root->app(), "GetOvraServerList");
    if (!runListCommand(root, waitParent, command.get()))
        return false;
    // The caller's list is replaced only after core has answered; on failure it stays as it was.
    servers.clear();
    for (const QOvraServerItem& item : cmdResponse(command.get())->serverList.servers)
        servers.append(OvraServerEntry{item.address, item.port, item.login, item.password});
    return true;
}

bool setOvraServerList(KovInterface* root, QWidget* waitParent, const QList<OvraServerEntry>& servers)
{
    if (!root)
        return false;
    QIfPtr<IfSetOvraServerList> command = makeCoreMessage<IfSetOvraServerList>(root->app(), "SetOvraServerList");
    if (!command)
        return false;
    // Entries are appended in list order, so each keeps its position and therefore its id.
    QList<QOvraServerItem>& items = cmdRequest(command.get())->serverList.servers;
    for (const OvraServerEntry& entry : servers) {
        QOvraServerItem item;
        item.address = entry.address;
        item.port = entry.port;
        item.login = entry.login;
        item.password = entry.password;
        items.append(item);
    }
    return runListCommand(root, waitParent, command.get());
}

int placeOvraServer(QList<OvraServerEntry>& servers, int index, const OvraServerEntry& entry)
{
    // -1 asks for a free slot; any other value must name an existing entry.
    if (index < -1 || index >= servers.size())
        return -1;
    if (index == -1) {
        // With slots 1 and 3 free in a list of five, -1 writes slot 1; with none free, it appends
        // at 5.
        for (int i = 0; i < servers.size() && index == -1; ++i)
            if (servers.at(i).isFree())
                index = i;
        if (index == -1) {
            servers.append(entry);
            return servers.size() - 1;
        }
    }
    servers[index] = entry;
    return index;
}

int clearOvraServer(QList<OvraServerEntry>& servers, int index)
{
    if (index < 0 || index >= servers.size())
        return -1;
    servers[index] = OvraServerEntry();
    return index;
}

int addOvraServer(KovInterface* root, QWidget* waitParent, int index, const QString& address, int port,
                  const QString& login, const QString& password)
{
    QList<OvraServerEntry> servers;
    if (!getOvraServerList(root, waitParent, servers))
        return -1;
    // Nothing is written back when the index is refused. A failed write also returns -1, even
    // though the read succeeded.
    const int placed = placeOvraServer(servers, index, OvraServerEntry{address, port, login, password});
    if (placed < 0 || !setOvraServerList(root, waitParent, servers))
        return -1;
    return placed;
}

int removeOvraServer(KovInterface* root, QWidget* waitParent, int index)
{
    QList<OvraServerEntry> servers;
    if (!getOvraServerList(root, waitParent, servers))
        return -1;
    const int cleared = clearOvraServer(servers, index);
    if (cleared < 0 || !setOvraServerList(root, waitParent, servers))
        return -1;
    return cleared;
}

int removeOvraServerById(KovInterface* root, QWidget* waitParent, const QString& id)
{
    // Another device's name names no entry: no need to ask core for the list.
    const int index = ovraServerIndex(id);
    // Any id without the prefix gives -1 here, so core is never asked.
    return index < 0 ? -1 : removeOvraServer(root, waitParent, index);
}
