/*
 * Builds one profile's local file list by scanning the GUI folder and then the core folder into
 * m_entries, and sorts them by base name once. find relies on that sort to bisect, so any change
 * to the order in which entries are added or sorted changes which entry a duplicate id resolves
 * to.
 */
#include "QSettingsFileList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

QSettingsFileList::QSettingsFileList(const QDir& guiFolder, const QDir& coreFolder)
{
    add(guiFolder, false);
    add(coreFolder, true);
    // Stable: of two equal base names the GUI folder's, added first, stays first.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.baseName < b.baseName; });
}

// Hidden files are left out because QDir::Hidden is not in the filter. The base name stops at the
// first dot, so "a.b.ini" and "a.ini" both get the id "a". The name sort here only orders each
// folder; the constructor's sort sets the final order.
void QSettingsFileList::add(const QDir& folder, bool core)
{
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        Entry entry;
        entry.baseName = file.baseName();
        entry.fileName = file.fileName();
        entry.path = file.absoluteFilePath();
        entry.size = file.size();
        entry.modified = file.lastModified().toMSecsSinceEpoch();
        entry.core = core;
        m_entries.append(entry);
    }
}

const QSettingsFileList::Entry* QSettingsFileList::find(const QString& id) const
{
    // lower_bound returns the first entry whose base name is not less than id. With "x" present in
    // both folders, it returns the GUI folder's "x", because the stable sort kept it first.
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                                     [](const Entry& entry, const QString& key) { return entry.baseName < key; });
    if (it == m_entries.cend() || it->baseName != id)
        return nullptr;
    return &*it;
}
