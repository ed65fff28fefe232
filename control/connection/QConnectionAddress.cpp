/*
 * Holds one connection profile and converts it to and from a QVariantHash keyed by the field names
 * below. Only the password passes through QStoredPassword on the way. toVariant and fromVariant
 * use the same keys, so a profile that is saved and loaded keeps every field, while the password
 * depends on the store.
 */
#include "QConnectionAddress.h"

#include "QStoredPassword.h"

#include <QVariant>
#include <QVariantHash>

namespace {

const QString kId = QStringLiteral("id");
const QString kLocal = QStringLiteral("local");
const QString kAddress = QStringLiteral("address");
const QString kPort = QStringLiteral("port");
const QString kLogin = QStringLiteral("login");
// QConnectionAddressBook writes a kept sealed value under its own "password" key, so both names
// must stay equal.
const QString kAddressPasswordKey = QStringLiteral("password");
const QString kDescription = QStringLiteral("description");
const QString kImagePath = QStringLiteral("imagePath");

} // namespace

QConnectionAddress::QConnectionAddress()
    : local(true), port(0)
{
}

QConnectionAddress::QConnectionAddress(const QString& id, bool local, const QString& address, int port,
                                       const QString& login, const QString& password, const QString& description,
                                       const QString& imagePath)
    : local(local),
      port(port),
      m_id(id),
      m_address(address),
      m_login(login),
      m_password(password),
      m_description(description),
      m_imagePath(imagePath)
{
}

bool QConnectionAddress::isValid() const
{
    // A remote profile with port 0 or an empty password is invalid, even with address and login
    // set.
    return local || (!m_address.isEmpty() && !m_login.isEmpty() && !m_password.isEmpty() && port != 0);
}

QVariant QConnectionAddress::toVariant(const QStoredPassword& store, bool* passwordKept) const
{
    QVariantHash hash;
    hash.insert(kId, m_id);
    hash.insert(kLocal, local);
    hash.insert(kAddress, m_address);
    hash.insert(kPort, port);
    hash.insert(kLogin, m_login);
    hash.insert(kAddressPasswordKey, store.toStored(m_password, passwordKept));
    hash.insert(kDescription, m_description);
    hash.insert(kImagePath, m_imagePath);
    return hash;
}

void QConnectionAddress::fromVariant(const QVariant& value, const QStoredPassword& store, bool* passwordRead)
{
    const QVariantHash hash = value.toHash();
    m_id = hash.value(kId).toString();
    // A stored form without "local" loads as remote, unlike the default profile, which is local.
    local = hash.value(kLocal).toBool();
    m_address = hash.value(kAddress).toString();
    port = hash.value(kPort).toInt();
    m_login = hash.value(kLogin).toString();
    m_password = store.fromStored(hash.value(kAddressPasswordKey), passwordRead);
    m_description = hash.value(kDescription).toString();
    m_imagePath = hash.value(kImagePath).toString();
}
