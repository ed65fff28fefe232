#pragma once

#include "QGridLayoutManager.h"
#include "QSettingsManager.h"
#include "TestKov.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A layout manager on a settings manager connected to the profile "site" in
// a temporary settings folder, which is also the application folder (so the
// built-in catalogue is read unless a test puts a layouts.xml there first).
// The connection manager's signals are stood in for by reconnect().
class LayoutFixture : public ::testing::Test
{
protected:
    static constexpr const char* Profile = "site";

    void SetUp() override;
    void TearDown() override;

    // Makes the manager (again) and runs its set-up step.
    void startManager();
    // What the connection manager does for a disconnect and a connect of the
    // same profile: save, drop the layouts, reload the tree.
    void reconnect();
    void disconnect();
    void connect();
    // The program's end and a new start on the same profile: the settings
    // and the manager are made again.
    void restart();

    // The per-server file of a group as it lies on disk.
    QString serverFile(const QString& group) const;
    QString diskText(const QString& group) const;

    QString path() const { return m_dir.path(); }
    // A settings manager connected to the profile, handed to the root.
    void openSettings();

    QTemporaryDir m_dir;
    TestKov m_kov;
    std::unique_ptr<QSettingsManager> m_settings;
    std::unique_ptr<QGridLayoutManager> m_manager;
};
