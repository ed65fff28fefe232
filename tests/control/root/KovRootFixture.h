#pragma once

#include "LoadedCore.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantHash>

#include <gtest/gtest.h>

class QKov;

// A root's surroundings: a temporary home and an application folder with the
// built core, for a root that loads core itself.
class KovRootTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The control's option file in the application folder.
    void writeOptions(const QVariantHash& options);

    static QStringList coreLines(QKov& kov);

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    LoadedCore m_core;
};
