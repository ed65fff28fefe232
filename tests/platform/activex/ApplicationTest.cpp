// A process without an application object: creating a control through the
// registry makes one. Run in a fresh process of its own, since any earlier
// test of this program may already have made it.
#include "AxFixturePaths.h"

#include "QAxApplication.h"
#include "QAxClassRegistry.h"

#include <QApplication>
#include <QScopedPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int createWithoutApplication()
{
    if (QCoreApplication::instance())
        return 2;
    QTemporaryDir dir;
    QAxClassRegistry registry(dir.filePath("classes.ini"));
    if (!registry.registerServer(fixtureLibrary()))
        return 3;
    QScopedPointer<QObject> control(registry.createObject("FixtureControl"));
    if (!control || !qobject_cast<QApplication*>(QCoreApplication::instance()) || !QAxApplication::isOwn())
        return 4;
    // A second object finds the same application.
    QCoreApplication* made = QCoreApplication::instance();
    QScopedPointer<QObject> second(registry.createObject("FixtureControl"));
    return second && QAxApplication::ensure() == made ? 0 : 5;
}

TEST(ApplicationDeathTest, CreatingMakesTheApplicationWhenThereIsNone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(createWithoutApplication()), ::testing::ExitedWithCode(0), "");
}

} // namespace
