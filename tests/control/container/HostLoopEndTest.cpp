// The host's end, or its start screen's, while a loop of the control's own
// code runs: the loop returns, what it belongs to goes only afterwards, and
// the host's application runs out the way kov-host's does.
#include "KovHostWindow.h"
#include "ModalDriver.h"
#include "OvraSimServer.h"
#include "TestHostedControl.h"

#include "QAxContainer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kHostLoopConnectMs = 30000;
// A host that has not run out by then never will.
constexpr int kHostLoopRunOutMs = 30000;
// A loop that has not ended by then waits for nothing but the operator.
constexpr int kHostLoopEndMs = 15000;

bool hostLoopCall(KovHostWindow& window, const QString& target, const QVariantList& arguments = {}, QVariant* result = nullptr)
{
    QVariant value;
    const bool done = window.container()->invoke(target, arguments, &value);
    EXPECT_TRUE(done) << target.toStdString() << ": " << window.container()->errorString().toStdString();
    if (result)
        *result = value;
    return done;
}

int hostLoopState(KovHostWindow& window)
{
    QVariant value;
    return window.container()->invoke("app.connection.state", {}, &value) ? value.toInt() : -1;
}

bool hostLoopConnectHere(KovHostWindow& window)
{
    return hostLoopCall(window, "app.connection.connect",
                {QString(), QString("Here"), QString(), 0, QString("op"), QString("pw")});
}

QWidget* hostLoopShown(QWidget& root, const char* className)
{
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0 && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void hostLoopMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Runs the application as kov-host does, until its last window has closed.
// False when it still ran after kHostLoopRunOutMs: then whatever was open is ended
// and the application quits.
bool hostLoopRunsOut()
{
    bool overdue = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&overdue] {
        overdue = true;
        QDrag::cancel();
        for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
        }
        QApplication::quit();
    });
    watchdog.start(kHostLoopRunOutMs);
    QApplication::exec();
    return !overdue;
}

// Starts a camera's drag from the last area of a 2x2 grid, the button held
// throughout; `inside` runs within the drag. True when the drag ran its loop.
bool hostLoopDragStarts(QWidget* grid, const std::function<void()>& inside)
{
    const int outer = QThread::currentThread()->loopLevel();
    bool ran = false;
    const QPoint from(grid->width() * 3 / 4, grid->height() * 3 / 4);
    QObject scope;
    hostLoopMouse(grid, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QTimer::singleShot(0, &scope, [&] {
        ran = QThread::currentThread()->loopLevel() > outer;
        inside();
    });
    hostLoopMouse(grid, QEvent::MouseMove, from + QPoint(40, 40), Qt::LeftButton);
    return ran;
}

// The host's window with its control, shown.
bool hostLoopShow(TestHostedControl& hosted)
{
    if (!hosted.error().isEmpty())
        return false;
    hosted.window().show();
    return QTest::qWaitForWindowExposed(&hosted.window());
}

QString hostLoopCamera(int i)
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(i);
}

} // namespace

// The connection ends while the tab-removal question is open, then the host
// window closes, then the operator would answer.
TEST(HostLoopEnd, TabRemovalQuestionThenTheConnectionAndTheHostGo)
{
    TestHostedControl hosted;
    ASSERT_TRUE(hostLoopShow(hosted)) << hosted.error().toStdString();
    KovHostWindow& window = hosted.window();
    ASSERT_TRUE(hostLoopConnectHere(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostLoopState(window) == 2; }, kHostLoopConnectMs));
    QPointer<QWidget> main;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (main = hostLoopShown(window, "QMainViewWidget")) != nullptr; }, 10000));
    QAction* remove = nullptr;
    for (QAction* action : main->findChildren<QAction*>()) {
        if (action->text() == "Remove current tab")
            remove = action;
    }
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());

    QObject watch;
    bool returned = false;
    bool goneInside = false;
    bool answered = false;
    QObject::connect(main, &QObject::destroyed, &watch, [&] { goneInside = !returned; });
    ModalDriver<QMessageBox> question([&](QMessageBox* box) {
        hostLoopCall(window, "app.connection.disconnect");
        window.close();
        const QPointer<QMessageBox> asked(box);
        QTimer::singleShot(200, &watch, [&answered, asked] {
            if (asked && asked->isVisible()) {
                answered = true;
                asked->button(QMessageBox::Ok)->click();
            }
        });
    });
    QTimer::singleShot(0, &watch, [&] {
        remove->trigger();
        returned = true;
    });
    EXPECT_TRUE(hostLoopRunsOut()) << "the host ran on without its window";
    EXPECT_EQ(question.seen, 1);
    EXPECT_TRUE(returned) << "the question's loop ended";
    EXPECT_FALSE(answered) << "the question stayed open after the connection ended";
    EXPECT_FALSE(goneInside) << "the main view went under its own question";
}

// The host window closes while a camera is dragged with the button held: the
// drag ends, and with it the host.
TEST(HostLoopEnd, CameraDragWhileTheHostWindowCloses)
{
    ovrasim::OvraSimServer sim(ovrasim::OvraSimConfig::standard(4));
    sim.start();
    // Core's server list of the local profile, read when core starts.
    TestHostedControl hosted([&sim](const TestAppFolder& folder) {
        const QString profile = folder.home() + "/KOV/core/global/default";
        QDir().mkpath(profile);
        QFile list(profile + "/OvraConnectionManager.ini");
        if (list.open(QIODevice::WriteOnly))
            list.write(QString("[OvraConnectionManager]\nservers=1\n\n[OvraConnectionManager.server0]\n"
                               "address=127.0.0.1\nport=%1\nlogin=\npassword=\n")
                           .arg(sim.port())
                           .toLatin1());
    });
    ASSERT_TRUE(hostLoopShow(hosted)) << hosted.error().toStdString();
    KovHostWindow& window = hosted.window();
    ASSERT_TRUE(hostLoopCall(window, "app.connection.connect", {QString(), QString(), QString(), 0, QString(), QString()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostLoopState(window) == 2; }, kHostLoopConnectMs));
    QVariant hall;
    ASSERT_TRUE(hostLoopCall(window, "app.layouts.addLayout", {"hall", "layout.grid2x2c4", "Hall", 0, QString()}, &hall));
    QVariant layouts;
    ASSERT_TRUE(hostLoopCall(window, "app.layouts", {}, &layouts));
    void* layout = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(layouts.value<QObject*>(), "layout",
                                          QGenericReturnArgument("QGridLayoutSettings*", &layout),
                                          Q_ARG(QString, hall.toString())));
    ASSERT_NE(layout, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(QMetaObject::invokeMethod(static_cast<QObject*>(layout), "setView", Q_ARG(int, i),
                                              Q_ARG(QString, hostLoopCamera(i))));
    }
    QVariant firstWindow;
    ASSERT_TRUE(hostLoopCall(window, "app.windows.windowState", {"window1"}, &firstWindow));
    ASSERT_TRUE(firstWindow.value<QObject*>()->setProperty("view", hall));
    ASSERT_TRUE(hostLoopCall(window, "app.admin.logIn", {QString()}));
    QPointer<QWidget> grid;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (grid = hostLoopShown(window, "QGridLayoutView")) != nullptr; }, 10000));
    // Until the grid has its cameras a press drags nothing: a first drag is
    // tried, and cancelled, until one runs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const bool ran = hostLoopDragStarts(grid, [] { QDrag::cancel(); });
            hostLoopMouse(grid, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);
            return ran;
        },
        kHostLoopConnectMs));

    QObject watch;
    bool dragged = false;
    bool returned = false;
    QTimer::singleShot(0, &watch, [&] {
        dragged = hostLoopDragStarts(grid, [&] { window.close(); });
        returned = true;
    });
    EXPECT_TRUE(hostLoopRunsOut()) << "the host ran on without its window";
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(returned) << "the drag ended with the button held";
    sim.stop();
}

// The host connects while the start screen's profile editor is open: the
// host lets the screen go at once, the editor closes, and the screen goes
// after its loop.
TEST(HostLoopEnd, StartScreenEditorWhileTheHostConnects)
{
    TestHostedControl hosted;
    ASSERT_TRUE(hostLoopShow(hosted)) << hosted.error().toStdString();
    KovHostWindow& window = hosted.window();
    QPointer<QWidget> screen = window.findChild<QWidget*>("connectView");
    ASSERT_FALSE(screen.isNull());
    auto* list = screen->findChild<QListWidget*>("connectAddressBookWidget");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() > 0; }, 10000));
    QWidget* addTile = list->itemWidget(list->item(list->count() - 1));
    ASSERT_NE(addTile, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return addTile->isVisible(); }, 10000));

    QObject watch;
    bool returned = false;
    bool goneInside = false;
    bool rescued = false;
    int editors = 0;
    QObject::connect(screen, &QObject::destroyed, &watch, [&] { goneInside = !returned; });
    ModalDriver<QDialog> editor([&](QDialog* dialog) {
        if (qstrcmp(dialog->metaObject()->className(), "QConnectionEditWidget") != 0)
            return;
        ++editors;
        QTimer::singleShot(kHostLoopEndMs, &watch, [&rescued] {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                rescued = true;
                open->reject();
            }
        });
        hostLoopConnectHere(window);
    });
    QTest::mouseClick(addTile, Qt::LeftButton, Qt::NoModifier, addTile->rect().center());
    returned = true;
    EXPECT_EQ(editors, 1);
    EXPECT_FALSE(rescued) << "the editor stayed open after the host let the screen go";
    EXPECT_FALSE(goneInside) << "the start screen went under its own editor";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostLoopState(window) == 2; }, kHostLoopConnectMs));
}
