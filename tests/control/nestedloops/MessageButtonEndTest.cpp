// The message pop-up's action button asks its action's question ("Close the
// application?") when a newer message takes the pop-up: the question ends,
// the old message's action does not run even if the operator still answers
// OK, the old button goes only once its click has returned, and the newer
// message shows its own button.
#include "ControlOnSim.h"

#include "ModalDriver.h"
#include "QKov.h"
#include "QMessageCenter.h"
#include "TestWait.h"

#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace {

class MessageButtonEnd : public ControlOnSim
{
public:
    // The pop-up's shown button for an action of that text, else null.
    QToolButton* shownButton(const QString& text) const
    {
        for (QToolButton* button : m_kov->message()->dialog()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->defaultAction() && button->defaultAction()->text() == text)
                return button;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(MessageButtonEnd, ANewerMessageEndsTheQuestionOfTheOldButton)
{
    QMessageCenter* center = m_kov->message();
    center->show("Leave the site", "KovExitApp", false);
    QWidget* dialog = center->dialog();
    ASSERT_SOON(dialog->isVisible() && shownButton("Exit application"), 10000);
    QPointer<QToolButton> button = shownButton("Exit application");

    const int outerLevel = QThread::currentThread()->loopLevel();
    bool ranInside = false;
    bool returned = false;
    bool goneInside = false;
    bool endedByTheNewer = false;
    bool newerShownInside = false;
    bool answeredOk = false;
    QObject watch;
    QObject::connect(button, &QObject::destroyed, &watch, [&] { goneInside = !returned; });
    LoopRescue rescue(m_host.get());
    auto question = std::make_unique<ModalDriver<QMessageBox>>([&](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Close the application?");
        ranInside = QThread::currentThread()->loopLevel() > outerLevel;
        rescue.start();
        center->show("Camera 2 lost", "logViewAction", false);
        endedByTheNewer = !box->isVisible();
        newerShownInside = shownButton("Application logs") != nullptr;
        // The operator answers what still stands open: OK would close the
        // application for a message no longer shown.
        if (box->isVisible()) {
            answeredOk = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    returned = true;
    rescue.stop();
    EXPECT_EQ(question->seen, 1);
    question.reset();
    EXPECT_TRUE(ranInside) << "the newer message came inside the question";
    EXPECT_TRUE(endedByTheNewer) << "the newer message ended the question";
    EXPECT_FALSE(answeredOk);
    EXPECT_FALSE(rescue.needed) << "the question's loop ended with the newer message";
    EXPECT_FALSE(m_kov->isClosing()) << "the old message's action ran";
    EXPECT_TRUE(m_host->isVisible());
    EXPECT_FALSE(goneInside) << "the button went under its own click";
    EXPECT_TRUE(newerShownInside) << "the newer message showed its own button at once";
    EXPECT_SOON(button.isNull(), 10000);

    EXPECT_TRUE(center->currentMessage().contains("Camera 2 lost"));
    EXPECT_NE(shownButton("Application logs"), nullptr);

    // The old message is still queued: shown again, its button asks again,
    // and an OK now closes the application.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "closeCurrentMessage"));
    ASSERT_SOON(shownButton("Exit application"), 10000);
    ModalDriver<QMessageBox> again([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    QTest::mouseClick(shownButton("Exit application"), Qt::LeftButton);
    EXPECT_EQ(again.seen, 1);
    EXPECT_TRUE(m_kov->isClosing());
}
