#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The per-user key of the protected store: 32 random bytes in a file that
// only its owner may read. The key is made once, on first use, and never
// replaced: a key file that is there but not fit for use (not a plain file,
// not the user's own, readable by others, not 32 bytes) is reported and left
// alone, since replacing it would lose every secret protected with it.
// Safe from any thread and any number of processes at once.
class QProtectKeyFile
{
public:
    // The key's bytes, wiped from memory when it goes.
    struct Key
    {
        Key() = default;
        ~Key();
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;

        std::array<uint8_t, 32> bytes{};
    };

    explicit QProtectKeyFile(const QString& path);

    const QString& path() const { return m_path; }

    // Reads the key; false with the reason when the file is missing or unfit.
    bool read(Key* key, QString* error) const;
    // Reads the key, creating the file (and its folders, mode 0700) first
    // when there is none yet. Of several callers racing to create it, one
    // wins and all read the winner's key.
    bool readOrCreate(Key* key, QString* error) const;

    // protect.key in the folder "KOV" of the user's configuration folder:
    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Empty
    // when neither that nor the home folder is known.
    static QString defaultPath();

private:
    enum class ReadResult { Ok, Missing, Failed };

    ReadResult readExisting(Key* key, QString* error) const;
    bool create(QString* error) const;

    QString m_path;
};
