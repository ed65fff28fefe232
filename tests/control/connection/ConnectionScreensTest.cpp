// The connecting and disconnecting screens: what they show of the connection
// manager's signals.
#include "QConnectionBeginView.h"
#include "QConnectionEndView.h"
#include "QConnectionManager.h"
#include "TestKov.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ConnectionScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both parts point at the same manager, so the screens react to the signals the tests emit
        // on it.
        m_kov.parts.connection = &m_manager;
        m_kov.parts.connectionManager = &m_manager;
    }

    // Builds any screen with the same constructor arguments that the other tests use.
    template <class T>
    std::unique_ptr<T> make()
    {
        return std::make_unique<T>(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
    }

    // Assumes the label exists; a missing name would dereference null.
    static QString text(QWidget* view, const char* name) { return view->findChild<QLabel*>(name)->text(); }
    static QProgressBar* bar(QWidget* view) { return view->findChild<QProgressBar*>("progressBar"); }

    QConnectionManager m_manager;
    TestKov m_kov;
};

} // namespace

TEST_F(ConnectionScreens, TheBarCountsEveryMessageAgainstTheAnnouncedNumber)
{
    auto view = make<QConnectionBeginView>();
    EXPECT_EQ("QConnectionBeginViewClass", view->objectName());
    // No profile description: an empty name line.
    EXPECT_EQ(QString(), text(view.get(), "connectionName"));
    EXPECT_EQ("Connecting ...", text(view.get(), "connectionMessage"));
    QProgressBar* progress = bar(view.get());
    ASSERT_NE(nullptr, progress);
    // Busy until the number arrives.
    EXPECT_EQ(0, progress->minimum());
    // A range of 0 to 0 shows the bar as busy until a number is announced.
    EXPECT_EQ(0, progress->maximum());
    EXPECT_FALSE(progress->isTextVisible());

    // The upload's number is not the connecting screen's.
    emit m_manager.savingFiles(9);
    EXPECT_EQ(0, progress->maximum());
    emit m_manager.updatingFiles(4);
    EXPECT_EQ(4, progress->maximum());
    const char* messages[] = {"Updating file a", "Deleting file b", "Updating file c", "Updating file d", "Failed e"};
    // The fifth message is an error: it is shown, and stepCount counts it, but the bar stays at
    // its maximum of 4.
    const int values[] = {1, 2, 3, 4, 4};
    for (int i = 0; i < 5; ++i) {
        if (i == 4)
            emit m_manager.error(messages[i]);
        else
            emit m_manager.performingAction(messages[i]);
        EXPECT_EQ(messages[i], text(view.get(), "connectionMessage"));
        EXPECT_EQ(values[i], progress->value()) << i;
    }
    EXPECT_EQ(5, view->stepCount());
}

TEST_F(ConnectionScreens, AMessageBeforeTheNumberCountsAndTheEndScreenTakesTheUploadNumber)
{
    auto view = make<QConnectionEndView>();
    EXPECT_EQ("QConnectionEndViewClass", view->objectName());
    EXPECT_EQ("Disconnecting ...", text(view.get(), "connectionMessage"));
    QProgressBar* progress = bar(view.get());
    // A message that arrives before any number is still counted as step 1.
    emit m_manager.performingAction("Deleting file x");
    EXPECT_EQ(1, view->stepCount());
    // The end screen ignores updatingFiles and takes only savingFiles as its maximum.
    emit m_manager.updatingFiles(5);
    EXPECT_EQ(0, progress->maximum());
    emit m_manager.savingFiles(3);
    EXPECT_EQ(3, progress->maximum());
    emit m_manager.performingAction("Saving file y");
    // The step counted earlier carries over, so the first saving message brings the value to 2.
    EXPECT_EQ(2, progress->value());
}

TEST_F(ConnectionScreens, BothTextsFadeIn)
{
    auto view = make<QConnectionBeginView>();
    view->show();
    auto* name = view->findChild<QLabel*>("connectionName");
    auto* message = view->findChild<QLabel*>("connectionMessage");
    auto opacity = [](QLabel* label) { return label->graphicsEffect()->property("opacity").toDouble(); };
    // Just after show the name is still partly transparent, and both labels must reach full
    // opacity within 10 s.
    EXPECT_LT(opacity(name), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opacity(name) == 1.0 && opacity(message) == 1.0; }, 10000));
}
