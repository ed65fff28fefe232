#pragma once

#include <QString>

#include <functional>

class SettingsFolderLock;

// Keeps the stored values of an INI settings file that Qt's reader cannot
// survive (IniValueScan) away from it. Before Qt reads a file, the file is
// scanned, unless it is just as it was when last found sound or as Qt left
// it after a write of this program. When values are refused, each gets a
// log line naming the file and the key, and:
// - the file is mended: a byte-for-byte copy of it as it was is kept
//   beside it as a hidden file (out of sight of the settings-file
//   synchronisation; KeptFileCopy, so a few at most), and the refused lines
//   are taken out of it, every other byte staying as it was, so its other
//   keys read and are written back unchanged. A symbolic link is mended
//   through to the file it leads to and stays a link;
// - when the file may not be changed (its mode lets no one like this
//   process write it, or its folder takes no new file) or cannot be (its
//   copy cannot be kept), Qt reads a mended copy in a private folder
//   instead: the other keys still read, and what the program changes in it
//   is not kept.
// The mode decides, for root too, which passes every check of it: a file
// whose mode lets no one write it is read from a copy in the private folder
// even when it is sound, for Qt's own writer would write it all the same.
// Safe from any thread; the program's writers of one folder's files take
// turns (SettingsFolderLock), and a mend also takes the lock file QSettings
// itself takes before it writes.
class SettingsFileCheck
{
public:
    using Log = std::function<void(const QString& line)>;

    // When Qt writes a file that a settings object holds open.
    enum class Writing
    {
        // On a sync or an update request: left out while the file cannot be
        // mended.
        Now,
        // As the object goes: Qt writes what is pending whatever happens,
        // and reads the file first when it changed on disk. A mend then
        // waits for another writer as long as Qt would, and is made without
        // the copy, or in place, when they cannot be written.
        AsItGoes,
    };

    // The path Qt's reader may be given for the file at `path`: the path
    // itself, or that of the mended copy. Lines go to `log`, or without one
    // to the one set with setLog.
    static QString admit(const QString& path, const Log& log = Log());
    // The same, for a caller that holds the lock of the file's folder until
    // Qt has read the file.
    static QString admit(const QString& path, const Log& log, const SettingsFolderLock& held);

    // Runs `write`, Qt's write of the file at `path` (a sync, which reads the
    // file again first when it changed on disk), once the file is admitted
    // as it is, and takes the file as Qt left it for sound without a scan:
    // Qt wrote it from values that passed the check or that the program
    // set, and no writer of the program came in between. False when the
    // file is not admitted: `write` is not run.
    static bool write(const QString& path, const Log& log, const std::function<void()>& write, Writing when);

    // Where lines of checks without a log of their own go. Lines that came
    // while there was none (the option file is read before the log is set
    // up) are given to it first; meanwhile they are also written as Qt
    // warnings. An empty log takes nothing.
    static void setLog(Log log);
    // A line for the log set with setLog, held while there is none as the
    // check's own lines are: for the folder lock, which has no log of its own.
    static void report(const QString& line);
};
