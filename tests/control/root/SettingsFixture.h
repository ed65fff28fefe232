#pragma once

#include "GlobalSettingsInterface.h"
#include "PersistentObjectInterface.h"
#include "QSettingsManager.h"
#include "QtMessageRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// An observer of a per-server handle that counts the calls it gets; a test
// may give it the work its save and load do.
class TestObserver : public PersistentObjectInterface
{
public:
    bool save(GlobalSettingsInterface* settings) override
    {
        ++saves;
        return onSave ? onSave(settings) : true;
    }
    void load(GlobalSettingsInterface* settings) override
    {
        ++loads;
        if (onLoad)
            onLoad(settings);
    }

    int saves = 0;
    int loads = 0;
    std::function<bool(GlobalSettingsInterface*)> onSave;
    std::function<void(GlobalSettingsInterface*)> onLoad;
};

using Handle = std::unique_ptr<GlobalSettingsInterface>;

// A settings manager on a temporary settings path, which is also the folder
// of the local settings file, and a recorder of the lines it writes.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path() const { return m_dir.path(); }
    QString serverFile(const QString& server, const QString& group) const;
    // The file as it lies on disk (a QSettings of this process would share
    // the settings objects' unsaved state instead).
    static QString diskText(const QString& file);

    // A handle on that group, validated unless the test wants it fresh.
    Handle handle(const QString& group, bool validated = true);

    QTemporaryDir m_dir;
    QtMessageRecorder m_log;
    std::unique_ptr<QSettingsManager> m_manager;
};
