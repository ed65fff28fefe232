/*
 * Both directions go through m_store, and empty values are handled before it is used: an empty
 * password is never sealed, and an empty blob is never unsealed.
 */
#include "QStoredPassword.h"

#include <QByteArray>
#include <QVariant>

QStoredPassword::QStoredPassword(const QString& keyFilePath)
    : m_store(keyFilePath)
{
}

QVariant QStoredPassword::toStored(const QString& password, bool* kept) const
{
    QByteArray blob;
    const bool ok = password.isEmpty() || m_store.protect(password.toUtf8(), &blob);
    if (!ok)
        blob.clear();
    if (kept)
        *kept = ok;
    return blob;
}

QString QStoredPassword::fromStored(const QVariant& value, bool* read) const
{
    if (read)
        *read = true;
    // Any value that is not a byte array is returned as its text with *read left true. This covers
    // plain text from older settings, and an invalid value reads as the empty password.
    if (value.type() != QVariant::ByteArray)
        return value.toString();
    const QByteArray blob = value.toByteArray();
    if (blob.isEmpty())
        return QString();
    QByteArray plain;
    if (!m_store.unprotect(blob, &plain)) {
        if (read)
            *read = false;
        return QString();
    }
    return QString::fromUtf8(plain);
}
