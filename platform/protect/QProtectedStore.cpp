/*
 * Seals and opens blobs with AES-256-GCM. The key comes from QProtectKeyFile: protect reads or
 * creates it, while unprotect only reads it. Both calls build the 5-byte header, feed it to the
 * cipher as authenticated data, and place the nonce, ciphertext and tag at fixed offsets after it.
 * Any exception is caught and reported as lack of memory, and the output is left empty on every
 * failure.
 */
#include "QProtectedStore.h"

#include "QProtectKeyFile.h"
#include "ProtectError.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

const char kMagic[4] = {'K', 'O', 'V', 'P'};

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytesOf(const QByteArray& data, int offset = 0)
{
    return reinterpret_cast<const unsigned char*>(data.constData()) + offset;
}

unsigned char* bytesOf(QByteArray& data, int offset = 0)
{
    return reinterpret_cast<unsigned char*>(data.data()) + offset;
}

// Starts AES-256-GCM with a 12-byte nonce and feeds the blob's header as
// authenticated data.
bool startCipher(EVP_CIPHER_CTX* context, bool encrypt, const QProtectKeyFile::Key& key,
                 const unsigned char* nonce, const unsigned char* header)
{
    int length = 0;
    // The nonce length must be set between the two init calls, before the key and nonce are given.
    // An update with a null output passes the header as authenticated data only.
    return EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, QProtectedStore::kNonceSize, nullptr) == 1
        && EVP_CipherInit_ex(context, nullptr, nullptr, key.bytes.data(), nonce, encrypt ? 1 : 0) == 1
        && EVP_CipherUpdate(context, nullptr, &length, header, QProtectedStore::kHeaderSize) == 1;
}

// Runs the cipher over size bytes (none is fine) and finishes it; for
// decryption the finish checks the tag set before.
bool runCipher(EVP_CIPHER_CTX* context, const unsigned char* in, int size, unsigned char* out)
{
    int length = 0;
    // GCM turns each input byte into exactly one output byte, so any other length counts as a
    // failure.
    if (size > 0 && (EVP_CipherUpdate(context, out, &length, in, size) != 1 || length != size))
        return false;
    int tail = 0;
    // On decryption, the final step returns failure when the tag does not match. A zero-length
    // plain text still goes through this step.
    return EVP_CipherFinal_ex(context, out + length, &tail) == 1 && tail == 0;
}

} // namespace

QProtectedStore::QProtectedStore()
    : m_keyFilePath(QProtectKeyFile::defaultPath())
{
}

QProtectedStore::QProtectedStore(const QString& keyFilePath)
    : m_keyFilePath(keyFilePath)
{
}

bool QProtectedStore::protect(const QByteArray& plain, QByteArray* blob, QString* error) const noexcept
{
    try {
        if (!blob)
            return false;
        blob->clear();
        // The overhead is 5 + 12 + 16 = 33 bytes. Checking the size first keeps plain.size() +
        // overhead within int.
        constexpr int overhead = kHeaderSize + kNonceSize + kTagSize;
        if (plain.size() > INT_MAX - overhead) {
            setProtectError(error, QStringLiteral("The data is too large to protect"));
            return false;
        }
        QProtectKeyFile::Key key;
        if (!QProtectKeyFile(m_keyFilePath).readOrCreate(&key, error))
            return false;

        // A 10-byte plain text gives a 43-byte blob: magic at 0–3, version at 4, nonce at 5–16,
        // ciphertext at 17–26 and tag at 27–42.
        QByteArray sealed(plain.size() + overhead, Qt::Uninitialized);
        std::copy(kMagic, kMagic + 4, sealed.begin());
        sealed[4] = char(kVersion);
        unsigned char* nonce = bytesOf(sealed, kHeaderSize);
        unsigned char* text = nonce + kNonceSize;
        CipherContext context(EVP_CIPHER_CTX_new());
        // The magic and version are written before startCipher reads them as authenticated data.
        // Each call draws a fresh random nonce.
        const bool sealedOk = context && RAND_bytes(nonce, kNonceSize) == 1
            && startCipher(context.get(), true, key, nonce, bytesOf(sealed))
            && runCipher(context.get(), bytesOf(plain), plain.size(), text)
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, text + plain.size()) == 1;
        if (!sealedOk) {
            setProtectError(error, QStringLiteral("The cipher failed"));
            return false;
        }
        *blob = sealed;
        return true;
    } catch (...) {
        // Only allocation fails this way; the texts below allocate nothing.
        setProtectError(error, QStringLiteral("Out of memory"));
        if (blob)
            blob->clear();
        return false;
    }
}

bool QProtectedStore::unprotect(const QByteArray& blob, QByteArray* plain, QString* error) const noexcept
{
    try {
        if (!plain)
            return false;
        plain->clear();
        // The magic is checked only when the header fits. A shorter blob falls through to the
        // too-short message below.
        if (blob.size() >= kHeaderSize && !blob.startsWith(QByteArray::fromRawData(kMagic, 4))) {
            setProtectError(error, QStringLiteral("The data is not a protected blob"));
            return false;
        }
        if (blob.size() >= kHeaderSize && blob[4] != char(kVersion)) {
            setProtectError(error, QStringLiteral("The protected blob has the unknown version %1").arg(uchar(blob[4])));
            return false;
        }
        // The minimum is 33 bytes, which is a sealed empty plain text.
        if (blob.size() < kHeaderSize + kNonceSize + kTagSize) {
            setProtectError(error, QStringLiteral("The protected blob is too short (%1 bytes)").arg(blob.size()));
            return false;
        }
        QProtectKeyFile::Key key;
        if (!QProtectKeyFile(m_keyFilePath).read(&key, error))
            return false;

        // For example, a 43-byte blob holds 10 bytes of ciphertext.
        const int size = blob.size() - kHeaderSize - kNonceSize - kTagSize;
        const unsigned char* nonce = bytesOf(blob, kHeaderSize);
        const unsigned char* text = nonce + kNonceSize;
        // The tag is only checked at the end: until then the output is
        // unchecked and is wiped, never handed out, when the check fails.
        QByteArray opened(size, Qt::Uninitialized);
        CipherContext context(EVP_CIPHER_CTX_new());
        // The tag must be set before the final step that checks it. The API takes a non-const
        // pointer, which is why the const_cast is needed. Any failure in this chain, including a
        // null context, gives the one message below.
        const bool openedOk = context && startCipher(context.get(), false, key, nonce, bytesOf(blob))
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                                   const_cast<unsigned char*>(text + size)) == 1
            && runCipher(context.get(), text, size, bytesOf(opened));
        if (!openedOk) {
            // The unchecked output is wiped before the error is reported.
            OPENSSL_cleanse(opened.data(), size_t(opened.size()));
            setProtectError(error, QStringLiteral("The protected blob was changed or sealed under another key"));
            return false;
        }
        *plain = opened;
        return true;
    } catch (...) {
        // Only allocation fails this way; the texts below allocate nothing.
        setProtectError(error, QStringLiteral("Out of memory"));
        if (plain)
            plain->clear();
        return false;
    }
}
