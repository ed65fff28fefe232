#pragma once

#include "LocalSettingsFile.h"
#include "QSettingsManager.h"
#include "QWindowManager.h"
#include "TestKov.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A root with real settings in a temporary folder (the local settings file
// there too) and a real window manager, for the window registry and the
// frames that register with it.
class WindowManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setLocalSettingsFile(m_dir.path());
        m_settings.setSettingsPath(m_dir.path());
        m_kov.parts.settingsManager = &m_settings;
        m_kov.parts.settings = &m_settings;
        m_manager = std::make_unique<QWindowManager>(&m_kov, nullptr);
        m_kov.parts.windowManager = m_manager.get();
        m_kov.parts.windows = m_manager.get();
    }

    QTemporaryDir m_dir;
    QSettingsManager m_settings;
    TestKov m_kov;
    std::unique_ptr<QWindowManager> m_manager;
};
