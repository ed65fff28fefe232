#pragma once

#include "QProtectedStore.h"

#include <QString>

class QVariant;

// How a password kept in the control's settings is stored: its UTF-8 bytes
// sealed by the user's protected store, as a byte array. Never in the clear:
// what cannot be sealed is stored empty. Plain text values of older settings
// are still read as the password they hold.
class QStoredPassword
{
public:
    // The store of the user running the process.
    QStoredPassword() = default;
    explicit QStoredPassword(const QString& keyFilePath);

    // The stored value of `password`; an empty byte array, with *kept false,
    // when it cannot be protected. The empty password is stored as an empty
    // byte array.
    QVariant toStored(const QString& password, bool* kept = nullptr) const;
    // The password a stored value holds: a byte array is taken back, text is
    // used as it stands, nothing is the empty password. An empty password,
    // with *read false, when a byte array cannot be taken back.
    QString fromStored(const QVariant& value, bool* read = nullptr) const;

private:
    QProtectedStore m_store;
};
