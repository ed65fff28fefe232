/*
 * Gives each root test its own home: SetUp points HOME at a fresh temporary directory and prepares
 * the core's folder, TearDown restores the old HOME, and writeOptions fills the option file that a
 * root built afterwards reads.
 */
#include "KovRootFixture.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "QKov.h"

#include <QFile>
#include <QSettings>

void KovRootTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    ASSERT_TRUE(m_core.prepareFolder());
}

void KovRootTest::TearDown()
{
    qputenv("HOME", m_oldHome);
}

void KovRootTest::writeOptions(const QVariantHash& options)
{
    QSettings file(m_core.folder() + "/kov.ini", QSettings::IniFormat);
    // Clearing first drops the previous case's keys, so no option carries over into the next case.
    file.clear();
    file.beginGroup("KOV");
    for (auto it = options.begin(); it != options.end(); ++it)
        file.setValue(it.key(), it.value());
    file.endGroup();
    file.sync();
}

QStringList KovRootTest::coreLines(QKov& kov)
{
    QStringList lines;
    kov.app()->log()->lines(&lines, 0);
    return lines;
}
