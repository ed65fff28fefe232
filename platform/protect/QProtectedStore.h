#pragma once

#include <QString>

class QByteArray;

// The per-user data protection of the control: secrets (stored passwords)
// are kept as blobs that only the user who made them can take back. A blob is
// sealed with AES-256-GCM under the user's key file (see QProtectKeyFile):
//
//   "KOVP" | version 1 (1 byte) | nonce (12 random bytes) | ciphertext | tag (16 bytes)
//
// the magic and version being authenticated with the ciphertext. There is
// no built-in key: without a usable key file nothing is protected or taken
// back. Both operations report failure by their result and never throw; a
// store is safe to use from any thread.
class QProtectedStore
{
public:
    static constexpr int kVersion = 1;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
    static constexpr int kHeaderSize = 5; // magic and version

    // The store of the user running the process (QProtectKeyFile::defaultPath).
    QProtectedStore();
    // A store over the given key file.
    explicit QProtectedStore(const QString& keyFilePath);

    QString keyFilePath() const { return m_keyFilePath; }

    // Seals plain into *blob, making the key file on first use. False, with
    // *blob emptied and the reason in *error when given, when there is no
    // usable key or the cipher fails.
    bool protect(const QByteArray& plain, QByteArray* blob, QString* error = nullptr) const noexcept;
    // Takes back what protect sealed with the same key file. False, with
    // *plain emptied and the reason in *error when given, for anything else:
    // a blob cut short, of another version, changed in any byte, or sealed
    // under another key file; and when there is no usable key file (one is
    // never made here).
    bool unprotect(const QByteArray& blob, QByteArray* plain, QString* error = nullptr) const noexcept;

private:
    QString m_keyFilePath;
};
