#pragma once

#include <QList>
#include <QString>

class QDir;

// The settings files of one profile on this machine, as the file
// synchronisation compares them with the management server's list: every
// regular, non-hidden file directly in the GUI folder or the core folder (no
// subfolders, no links, any extension), sorted by base name (the file name
// up to its first dot), the GUI folder's file first on equal base names.
// The base name is the file's id towards the server.
class QSettingsFileList
{
public:
    struct Entry
    {
        QString baseName;
        QString fileName;
        QString path;      // absolute
        qint64 size = 0;
        qint64 modified = 0; // milliseconds since 1970-01-01 00:00 UTC
        bool core = false;   // lies in the core folder
    };

    QSettingsFileList() = default;
    // Reads both folders now.
    QSettingsFileList(const QDir& guiFolder, const QDir& coreFolder);

    const QList<Entry>& entries() const { return m_entries; }
    int size() const { return m_entries.size(); }
    // The first entry of that base name (found by bisection), null when none.
    const Entry* find(const QString& id) const;
    bool contains(const QString& id) const { return find(id) != nullptr; }
    void removeAt(int index) { m_entries.removeAt(index); }

private:
    void add(const QDir& folder, bool core);

    QList<Entry> m_entries;
};
