#pragma once

#include <QString>

class QVariant;
class QStoredPassword;

// One connection profile: a place the operator can connect to. A local
// profile needs no management server; a remote one names the server
// (address, port) and the login for it and for core. Two profiles are equal
// when their ids are equal; the password stays plain text in memory and is
// stored only protected (QStoredPassword).
class QConnectionAddress
{
public:
    // The empty profile: local, port 0, every text empty.
    QConnectionAddress();
    QConnectionAddress(const QString& id, bool local, const QString& address, int port, const QString& login,
                       const QString& password, const QString& description, const QString& imagePath);

    QString id() const { return m_id; }
    QString address() const { return m_address; }
    QString login() const { return m_login; }
    QString password() const { return m_password; }
    QString description() const { return m_description; }
    QString imagePath() const { return m_imagePath; }

    // Local profiles are always valid; remote ones need address, login,
    // password and a port.
    bool isValid() const;

    // The stored form: a hash of the eight fields, the password protected by
    // `store`. When it cannot be protected the password is stored empty and
    // *passwordKept is false.
    QVariant toVariant(const QStoredPassword& store, bool* passwordKept = nullptr) const;
    // Overwrites every field from the stored form; a missing key gives an
    // empty text, false or 0. A password that cannot be taken back is empty
    // and *passwordRead is false; a plain text one (older settings) is used
    // as it stands.
    void fromVariant(const QVariant& value, const QStoredPassword& store, bool* passwordRead = nullptr);

    bool operator==(const QConnectionAddress& other) const { return m_id == other.m_id; }
    bool operator!=(const QConnectionAddress& other) const { return !(*this == other); }

    // Read and written directly (the connection manager marks a profile in
    // use as local).
    bool local;
    int port;

private:
    QString m_id;
    QString m_address;
    QString m_login;
    QString m_password;
    QString m_description;
    QString m_imagePath;
};
