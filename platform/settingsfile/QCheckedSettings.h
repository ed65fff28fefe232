#pragma once

#include "SettingsFileCheck.h"

#include <QSettings>

#include <functional>

// A QSettings on one INI file that Qt reads only once the file has passed
// SettingsFileCheck: Qt reads a file when it opens it, and again, when the
// file changed on disk meanwhile, whenever it syncs (on sync(), on its own
// update request after a change, and as it goes). Each of these checks the
// file first, and what Qt then writes is taken for sound without a scan.
// Callers that sync must do so through this class: sync() of a plain
// QSettings pointer skips the check (and setValue() there writes a value
// again that did not change).
class QCheckedSettings : public QSettings
{
public:
    explicit QCheckedSettings(const QString& filePath, SettingsFileCheck::Log log = SettingsFileCheck::Log(),
                              QObject* parent = nullptr);
    ~QCheckedSettings() override;
    QCheckedSettings(const QCheckedSettings&) = delete;
    QCheckedSettings& operator=(const QCheckedSettings&) = delete;

    // Writes what is pending and rereads a file that changed on disk; left
    // out while the file holds what must not be read and cannot be mended.
    void sync();

    // Reads the file again under its folder's lock, which keeps the
    // program's writers of the folder apart in every process, runs `change`
    // on the values as the file holds them now, and writes what it set before
    // the lock is let go: no writer comes between the read and the write.
    // `change` reads and sets values of this object only. False when the
    // file is not admitted as it lies now: `change` is not run.
    bool update(const std::function<void()>& change);

    // A value that reads as it would after the write is not written again:
    // each write of Qt rewrites the whole file.
    void setValue(const QString& key, const QVariant& value);

protected:
    bool event(QEvent* event) override;

private:
    const SettingsFileCheck::Log m_log;
};
