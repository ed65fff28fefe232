#include "QtOwnSettingsFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The file of this name in each configuration folder, in the order Qt reads
// them: the user's own folder first, then the system's.
QStringList qtOwnSettingsInConfigFolders(const QString& name)
{
    QStringList files;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << QDir(folder).filePath(name);
    return files;
}

} // namespace

QStringList QtOwnSettingsFiles::readAtStart(const QString& programFolder)
{
    QStringList files{QDir(programFolder).filePath(QStringLiteral("qt.conf"))};
    // Earlier sessions keep the file elsewhere; Qt reads these under KDE 5 on.
    if (qEnvironmentVariableIntValue("KDE_SESSION_VERSION") >= 5)
        files += qtOwnSettingsInConfigFolders(QStringLiteral("kdeglobals"));
    return files;
}

QStringList QtOwnSettingsFiles::readByWidgets(const QStringList& iconFolders)
{
    QStringList files = qtOwnSettingsInConfigFolders(QStringLiteral("QtProject.conf"));
    for (const QString& folder : iconFolders) {
        // Qt's resources are built in, not read from the disk.
        if (folder.startsWith(QLatin1Char(':')))
            continue;
        const QDir icons(folder);
        for (const QString& theme : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            files << icons.filePath(theme + QStringLiteral("/index.theme"));
    }
    return files;
}

void QtOwnSettingsFiles::check(const QStringList& files, const SettingsFileCheck::Log& log)
{
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        int refused = 0;
        const SettingsFileCheck::Log counting = [&refused, &log](const QString& line) {
            ++refused;
            if (log)
                log(line);
            else
                SettingsFileCheck::report(line);
        };
        if (SettingsFileCheck::admit(file, counting) == file || refused == 0)
            continue;
        counting(QStringLiteral("Settings file %1 is read by Qt itself, as it is, and cannot be mended: the part "
                                "of Qt that reads it (a dialog, the platform or the icon theme) may end the program.")
                     .arg(QDir::toNativeSeparators(file)));
    }
}
