#include "QConnectionAddressBook.h"

#include "AppLogInterface.h"
#include "LocalSettingsInterface.h"
#include "QSettingsGroup.h"
#include "SettingsManagerInterface.h"

#include <QSet>
#include <QVariantList>

namespace {

const QString kAddressBookGroup = QStringLiteral("connectionAddressBook");
const QString kAddressBookKey = QStringLiteral("addressList");
// The key of the sealed password in a profile's stored form.
const QString BookPasswordKey = QStringLiteral("password");

bool inRange(int index, int count)
{
    return index >= 0 && index < count;
}

} // namespace

QConnectionAddressBook::QConnectionAddressBook(QObject* parent)
    : QObject(parent)
{
    setObjectName(kAddressBookGroup);
}

void QConnectionAddressBook::init(SettingsManagerInterface* manager, AppLogInterface* log)
{
    m_log = log;
    if (!manager)
        return;
    m_settings = manager->localSettings(kAddressBookGroup);
    m_settings->setParent(this);
    load();
}

bool QConnectionAddressBook::isValidId(const QString& id)
{
    // The id names the profile's folder of per-server settings: the same
    // rule as a settings group, and never empty (the empty id would make the
    // settings folder itself the profile's folder).
    return QSettingsGroup::isValidName(id);
}

QConnectionAddress QConnectionAddressBook::address(int index) const
{
    return inRange(index, m_list.size()) ? m_list.at(index) : QConnectionAddress();
}

int QConnectionAddressBook::indexOf(const QString& id) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).id() == id)
            return i;
    }
    return -1;
}

bool QConnectionAddressBook::add(const QConnectionAddress& address)
{
    if (!isValidId(address.id()) || !isIdFree(address.id()))
        return false;
    append(address);
    return true;
}

bool QConnectionAddressBook::edit(int index, const QConnectionAddress& address)
{
    if (!inRange(index, m_list.size()) || !isValidId(address.id()))
        return false;
    if (address.id() != m_list.at(index).id() && !isIdFree(address.id()))
        return false;
    // An unopened password stays sealed while the profile's password is
    // left as it was loaded (empty); the profile may change its id.
    const QString oldId = m_list.at(index).id();
    if (m_unopened.contains(oldId)) {
        const QVariant sealed = m_unopened.take(oldId);
        if (address.password().isEmpty())
            m_unopened.insert(address.id(), sealed);
    }
    m_list[index] = address;
    changed();
    return true;
}

bool QConnectionAddressBook::remove(int index)
{
    if (!inRange(index, m_list.size()))
        return false;
    m_unopened.remove(m_list.at(index).id());
    m_list.removeAt(index);
    changed();
    return true;
}

bool QConnectionAddressBook::move(int from, int to)
{
    if (!inRange(from, m_list.size()) || !inRange(to, m_list.size()))
        return false;
    m_list.move(from, to);
    changed();
    return true;
}

void QConnectionAddressBook::load()
{
    m_list.clear();
    m_unopened.clear();
    const QVariantList stored = m_settings->value(kAddressBookKey, QVariant()).toList();
    // The whole list is taken first, then written back and announced once:
    // a save and a signal per profile would cost the square of the list.
    QSet<QString> ids;
    ids.reserve(stored.size());
    m_list.reserve(stored.size());
    for (const QVariant& element : stored) {
        QConnectionAddress address;
        bool passwordRead = true;
        address.fromVariant(element, m_passwords, &passwordRead);
        // Repeated ids keep the first profile of the id.
        if (ids.contains(address.id()))
            continue;
        ids.insert(address.id());
        if (!passwordRead) {
            log(QStringLiteral("Unable to read the stored password of connection %1; it must be entered again.")
                    .arg(address.id()));
            // The key may only be out of reach for now (a home not mounted
            // yet, mode bits after a restore): the sealed value is kept.
            m_unopened.insert(address.id(), element.toHash().value(BookPasswordKey));
        }
        // Kept, since loading writes the book back and dropping it would lose it.
        if (!isValidId(address.id()))
            log(QStringLiteral("Connection %1 has an id that cannot name its settings folder; it cannot be connected.")
                    .arg(address.id()));
        m_list.append(address);
    }
    if (!m_list.isEmpty())
        changed();
}

void QConnectionAddressBook::append(const QConnectionAddress& address)
{
    m_list.append(address);
    changed();
}

void QConnectionAddressBook::changed()
{
    if (m_settings) {
        QVariantList stored;
        for (int i = 0; i < m_list.size(); ++i)
            stored.append(storedForm(i));
        m_settings->setValue(kAddressBookKey, stored);
    }
    emit addressListChanged();
}

QVariant QConnectionAddressBook::storedForm(int index)
{
    const QConnectionAddress& address = m_list.at(index);
    const auto unopened = m_unopened.constFind(address.id());
    if (unopened != m_unopened.constEnd()) {
        QVariantHash hash = address.toVariant(m_passwords).toHash();
        hash.insert(BookPasswordKey, unopened.value());
        return hash;
    }
    bool kept = true;
    const QVariant stored = address.toVariant(m_passwords, &kept);
    if (!kept)
        log(QStringLiteral("Unable to protect the password of connection %1; it is stored empty.").arg(address.id()));
    return stored;
}

void QConnectionAddressBook::log(const QString& message)
{
    if (m_log)
        m_log->write(message, QStringLiteral("Connection Manager"));
}
