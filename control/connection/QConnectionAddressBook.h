#pragma once

#include "QConnectionAddress.h"
#include "QStoredPassword.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

class AppLogInterface;
class LocalSettingsInterface;
class SettingsManagerInterface;

// The operator's ordered list of connection profiles, kept in this machine's
// settings (group "connectionAddressBook", key "addressList") and saved after
// every accepted change, which is then announced. Ids are unique in the book
// and case-sensitive. A profile's id names its settings folders, so add and
// edit take only ids that are valid settings group names; stored profiles
// with other ids are kept (and logged) but cannot be connected.
//
// GUI thread only.
class QConnectionAddressBook : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionAddressBook)

public:
    // Empty, with no settings until init. The connection manager is the parent.
    explicit QConnectionAddressBook(QObject* parent = nullptr);

    // Binds the book to its settings group and loads it; the loaded list is
    // written back at once and announced, once for the whole list
    // (passwords protected, repeated ids dropped, a sealed password that
    // cannot be opened now kept as it was).
    // Without a manager the book stays in memory only. Log lines about
    // stored profiles go to `log` when given.
    void init(SettingsManagerInterface* manager, AppLogInterface* log = nullptr);

    int count() const { return m_list.size(); }
    // The empty profile when index is out of range.
    QConnectionAddress address(int index) const;
    int indexOf(const QString& id) const;
    bool isIdFree(const QString& id) const { return indexOf(id) < 0; }

    // Each returns false and changes nothing when refused.
    bool add(const QConnectionAddress& address);
    bool edit(int index, const QConnectionAddress& address);
    bool remove(int index);
    bool move(int from, int to);

    // Whether an id can name a profile's settings folders.
    static bool isValidId(const QString& id);

signals:
    void addressListChanged();

private:
    void load();
    void append(const QConnectionAddress& address);
    void changed();
    void log(const QString& message);

    // The stored form of a profile, its password sealed; a password that
    // could not be opened at load keeps its sealed value.
    QVariant storedForm(int index);

    LocalSettingsInterface* m_settings = nullptr;
    AppLogInterface* m_log = nullptr;
    QStoredPassword m_passwords;
    QList<QConnectionAddress> m_list;
    // By profile id: the sealed passwords that could not be opened at load.
    // Written back as they were until the profile's password is changed.
    QHash<QString, QVariant> m_unopened;
};
