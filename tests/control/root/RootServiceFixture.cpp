/*
 * Prepares the root's services on top of the settings fixture, and adds helpers that run build
 * tools, check a meta-object's class info and make one-colour images. SetUp needs the temporary
 * application folder, then points the application folder, the resources and the "icons" search
 * path at it. TearDown undoes these in reverse order before the base fixture drops the manager.
 */
#include "RootServiceFixture.h"

#include "ApplicationFolder.h"
#include "ControlResources.h"
#include "QSettingsLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaClassInfo>
#include <QProcess>
#include <QSet>
#include <QUuid>


void RootServiceTest::SetUp()
{
    // The base SetUp must run first, because it creates m_manager, which the lines handing it to
    // m_kov read.
    SettingsTest::SetUp();
    ASSERT_TRUE(m_app.isValid());
    setApplicationFolder(m_app.path());
    registerControlResources();
    // Search paths are tried in the order given, so a built-in icon wins over a file of the same
    // name under the folder's "icons".
    QDir::setSearchPaths("icons", {":/icons", m_app.path() + "/icons"});
    // These are raw pointers into m_manager; they stay valid only until the base TearDown resets
    // it.
    m_kov.parts.settingsManager = m_manager.get();
    m_kov.parts.settings = m_manager.get();
}

void RootServiceTest::TearDown()
{
    // An empty list drops the "icons" prefix, so no later test finds this test's temporary folder.
    QDir::setSearchPaths("icons", {});
    setApplicationFolder(QString());
    SettingsTest::TearDown();
}

void RootServiceTest::writeFile(const QString& relative, const QByteArray& data)
{
    const QString path = m_app.path() + "/" + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    // Truncate makes a second write to the same path replace the whole old content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(data.size(), file.write(data));
}

void RootServiceTest::writeImage(const QString& relative, const QImage& image)
{
    const QString path = m_app.path() + "/" + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

std::unique_ptr<LocalSettingsInterface> RootServiceTest::local(const QString& group)
{
    return std::unique_ptr<LocalSettingsInterface>(m_manager->localSettings(group));
}

void RootServiceTest::removeLocal(const QString& group)
{
    // The empty group is the file's root, so the group given is a full path from the top.
    QSettingsLocal root{QString()};
    root.remove(group);
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(30000);
    const bool ok = ran && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // A timeout, a crash and a nonzero exit code all fail. Merged channels put stdout and stderr
    // together in the message.
    EXPECT_TRUE(ok) << program.toStdString() << ": " << process.readAll().toStdString();
    return ok;
}

void expectComIdentity(const QMetaObject* meta, const char* className)
{
    QSet<QUuid> ids;
    for (const char* info : {"ClassID", "InterfaceID", "EventsID"}) {
        const int index = meta->indexOfClassInfo(info);
        // An index below classInfoOffset() would belong to a base class, so each id must be
        // declared by this class itself.
        ASSERT_GE(index, meta->classInfoOffset()) << info;
        const QUuid id(QString(meta->classInfo(index).value()));
        EXPECT_FALSE(id.isNull()) << info;
        ids.insert(id);
    }
    // The set drops duplicates, so a size of three means the three ids are distinct.
    EXPECT_EQ(3, ids.size());
    const int index = meta->indexOfClassInfo("ToSuperClass");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(className, meta->classInfo(index).value());
}

QImage filledImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}
