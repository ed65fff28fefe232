#pragma once

#include <QString>

#include <functional>

// Keeps the stored values of an INI settings file that Qt's reader cannot
// survive (IniValueScan) away from it. Before Qt reads a file, the file is
// scanned, unless it is just as it was when last found sound. When values
// are refused, each gets a log line naming the file and the key, and:
// - the file is mended in place: a byte-for-byte copy of it as it was is
//   kept beside it as a hidden file (out of sight of the settings-file
//   synchronisation), and the refused lines are taken out of it, every
//   other byte staying as it was, so its other keys read and are written
//   back unchanged;
// - when it cannot be changed (a read-only file or folder), Qt reads a
//   mended copy in a private folder instead: the other keys still read, and
//   what the program changes in it is not kept.
// Safe from any thread; files are checked one at a time, each under the lock
// file QSettings itself takes before it writes.
class SettingsFileCheck
{
public:
    using Log = std::function<void(const QString& line)>;

    // The path Qt's reader may be given for the file at `path`: the path
    // itself, or that of the mended copy. Lines go to `log`, or without one
    // to the one set with setLog.
    static QString admit(const QString& path, const Log& log = Log());

    // Where lines of checks without a log of their own go. Lines that came
    // while there was none (the option file is read before the log is set
    // up) are given to it first; meanwhile they are also written as Qt
    // warnings. An empty log takes nothing.
    static void setLog(Log log);
};
