// The log view against the real core: the last lines of its log as they are
// written, a line limit from the option file, the filter and refresh of its
// context menu, a flood that loses nothing the log still holds, and the log
// window's geometry in the local settings.
#include "GlobalSettingsInterface.h"
#include "IfApp.h"
#include "IfAppLog.h"
#include "KovRegistrations.h"
#include "LoadedCore.h"
#include "LocalSettingsFile.h"
#include "LocalSettingsInterface.h"
#include "MetaObjectCheck.h"
#include "QAppLog.h"
#include "QCmdLine.h"
#include "QLogView.h"
#include "QSettingsManager.h"
#include "QViewManager.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestWait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Core's line as the view shows it: without its line end.
QString shown(const QString& line)
{
    return line.endsWith("\r\n") ? line.left(line.size() - 2) : line;
}

QStringList blocks(const QLogView* view)
{
    return view->toPlainText().split('\n');
}

// The view's last line lies in its viewport.
bool newestLineShows(QLogView* view)
{
    const QTextCursor last(view->document()->lastBlock());
    return view->viewport()->rect().contains(view->cursorRect(last));
}

void writeFrom(IfAppLog* log, const QString& prefix, int count)
{
    for (int i = 1; i <= count; ++i)
        log->add(QString("%1 %2").arg(prefix).arg(i, 4, 10, QChar('0')), "test", "Tester");
}

void writeFromWorker(IfAppLog* log, const QStringList& messages)
{
    std::unique_ptr<QThread> worker(QThread::create([log, messages] {
        for (const QString& message : messages)
            log->add(message, "test", "Tester");
    }));
    worker->start();
    worker->wait();
}

// Calls `step` every few milliseconds until it returns true.
class Poller
{
public:
    explicit Poller(std::function<bool()> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, step] {
            if (step())
                m_timer.stop();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// Opens the view's context menu as a right click would and picks the entry;
// with `filter` set, the filter dialog that follows is answered with it, or
// cancelled when `accept` is false.
void pickFromContextMenu(QLogView* view, const QString& entry, const QString& filter = QString(), bool accept = true)
{
    bool picked = false;
    Poller menuPoller([&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                picked = true;
                return true;
            }
        }
        menu->close();
        return true;
    });
    Poller dialogPoller([&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return filter.isNull();
        EXPECT_EQ(dialog->windowTitle(), "Filter with text");
        EXPECT_EQ(dialog->labelText(), "Filter:");
        dialog->setTextValue(filter);
        accept ? dialog->accept() : dialog->reject();
        return true;
    });
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_TRUE(picked) << entry.toStdString();
}

// The row is laid out on one line, and what it shows reads from left to
// right: past each character that is not written right to left (a Hebrew or
// Arabic letter) the next such one stands further right.
::testing::AssertionResult oneLineLeftToRight(QLogView* view, const QTextBlock& row)
{
    view->document()->documentLayout()->blockBoundingRect(row);
    const QTextLayout* layout = row.layout();
    if (layout->lineCount() != 1)
        return ::testing::AssertionFailure() << layout->lineCount() << " lines";
    const QTextLine line = layout->lineAt(0);
    const QString text = row.text();
    qreal last = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar::Direction direction = text.at(i).direction();
        if (direction == QChar::DirR || direction == QChar::DirAL)
            continue;
        const qreal x = line.cursorToX(i);
        if (x < last)
            return ::testing::AssertionFailure() << "character " << i << " stands left of the one before";
        last = x;
    }
    return ::testing::AssertionSuccess();
}

class LogViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settingsDir.isValid());
        setLocalSettingsFile(m_settingsDir.path());
        m_settings.setSettingsPath(m_settingsDir.path());
        m_kov.parts.settingsManager = &m_settings;
        m_kov.parts.settings = &m_settings;
        m_kov.parts.cmdLine = &m_cmdLine;
        m_views.init();
        m_kov.parts.views = &m_views;
        registerViews(&m_kov);
    }

    // Core from a temporary application folder whose option file holds the
    // given "KOV" options; the control's options read that file and `args`.
    void startCore(const QVariantHash& options, const QStringList& args = {"kov"})
    {
        ASSERT_TRUE(m_core.load());
        {
            QSettings file(QDir(m_core.folder()).filePath("kov.ini"), QSettings::IniFormat);
            file.beginGroup("KOV");
            for (auto it = options.constBegin(); it != options.constEnd(); ++it)
                file.setValue(it.key(), it.value());
        }
        m_cmdLine.load(args);
        m_kov.parts.app = m_core.app();
        m_log = m_core.app()->log();
    }

    std::unique_ptr<QLogView> makeView(LocalSettingsInterface* local = nullptr)
    {
        QWidget* made = m_views.createView(nullptr, "LogView", local, nullptr, {});
        auto* view = qobject_cast<QLogView*>(made);
        EXPECT_NE(view, nullptr);
        if (!view)
            delete made;
        return std::unique_ptr<QLogView>(view);
    }

    QStringList tail(int count) const
    {
        QStringList lines;
        m_log->lines(&lines, 0);
        QStringList result;
        for (const QString& line : lines.mid(qMax(0, lines.size() - count)))
            result << shown(line);
        return result;
    }

    QTemporaryDir m_settingsDir;
    QSettingsManager m_settings;
    QCmdLine m_cmdLine;
    QViewManager m_views;
    TestKov m_kov;
    LoadedCore m_core;
    IfAppLog* m_log = nullptr;
};

} // namespace

TEST_F(LogViewTest, ShowsTheLastLinesAsWrittenAndFiltersAndRefreshesFromItsMenu)
{
    startCore({{"logMaxLines", 3}});
    std::unique_ptr<QLogView> view = makeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), "LogView");
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->maximumBlockCount(), 3);
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(view->font().pointSize(), 9);
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(view->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(blocks(view.get()), tail(3)) << "the lines core held already";
    view->show();

    writeFromWorker(m_log, {"line 1", "line 2", "line 3", "line 4", "line 5"});
    ASSERT_SOON(blocks(view.get()).last().endsWith("line 5"), 5000);
    const QStringList last = blocks(view.get());
    ASSERT_EQ(last.size(), 3);
    EXPECT_TRUE(last.at(0).endsWith("| line 3"));
    EXPECT_TRUE(last.at(1).endsWith("| line 4"));
    EXPECT_FALSE(view->toPlainText().contains('\r'));
    EXPECT_EQ(last, tail(3));

    // A cancelled dialog keeps the filter (none); a confirmed one sets it.
    pickFromContextMenu(view.get(), "Filter text", "ignored", false);
    pickFromContextMenu(view.get(), "Filter text", "error");
    writeFromWorker(m_log, {"an Error here", "no problem", "ERROR again", "plain"});
    ASSERT_SOON(blocks(view.get()).last().endsWith("| ERROR again"), 5000);
    QTest::qWait(100);
    const QStringList filtered = blocks(view.get());
    ASSERT_EQ(filtered.size(), 3);
    EXPECT_TRUE(filtered.at(0).endsWith("| line 5")) << "lines shown before stay";
    EXPECT_TRUE(filtered.at(1).endsWith("| an Error here"));
    EXPECT_TRUE(filtered.at(2).endsWith("| ERROR again"));

    // Refresh shows the recent lines again, unfiltered.
    pickFromContextMenu(view.get(), "Refresh log");
    EXPECT_EQ(blocks(view.get()), tail(3));
    EXPECT_TRUE(blocks(view.get()).last().endsWith("| plain"));
    writeFromWorker(m_log, {"after refresh"});
    ASSERT_SOON(blocks(view.get()).last().endsWith("| after refresh"), 5000);

    // Confirming an empty text removes the filter.
    pickFromContextMenu(view.get(), "Filter text", "nothing matches this");
    pickFromContextMenu(view.get(), "Filter text", "");
    writeFromWorker(m_log, {"shown again"});
    ASSERT_SOON(blocks(view.get()).last().endsWith("| shown again"), 5000);
}

TEST_F(LogViewTest, AFloodFromTwoThreadsShowsWhatTheLogStillHoldsOnceAndInOrder)
{
    startCore({}, {"kov", "-logMaxLines", "5000"});
    std::unique_ptr<QLogView> view = makeView();
    ASSERT_TRUE(view);
    const int before = blocks(view.get()).size();

    // The GUI thread waits for the writers, so 2000 notifications meet a
    // queue that takes 1000: the rest are rejected.
    std::unique_ptr<QThread> a(QThread::create([this] { writeFrom(m_log, "burst A", 1000); }));
    std::unique_ptr<QThread> b(QThread::create([this] { writeFrom(m_log, "burst B", 1000); }));
    a->start();
    b->start();
    a->wait();
    b->wait();
    const QStringList held = tail(100);
    ASSERT_SOON(blocks(view.get()).last() == held.last(), 5000);
    QTest::qWait(200); // the queued notifications that bring nothing more

    const QStringList all = blocks(view.get());
    const QStringList burst = all.mid(before);
    EXPECT_EQ(burst, held) << "every line the log still holds, once, in its order";
    int lastA = 0;
    int lastB = 0;
    for (const QString& line : burst) {
        const int number = line.right(4).toInt();
        int& last = line.contains("burst A") ? lastA : lastB;
        EXPECT_GT(number, last) << line.toStdString();
        last = number;
    }
}

TEST_F(LogViewTest, TheLogWindowOpensAtItsFirstSizeAndAtItsSavedGeometryAfterARestart)
{
    // The root's own log window: no name, no global settings, no parent. No
    // core here: the view stays empty and its menu still works.
    GlobalSettingsInterface* global = m_settings.globalSettings("logview");
    QPointer<QObject> globalObject(dynamic_cast<QObject*>(global));
    auto window = std::make_unique<QLogView>(&m_kov, QString(), m_settings.localSettings("logview"), global,
                                             QVariantHash(), nullptr);
    EXPECT_TRUE(globalObject.isNull()) << "the view keeps nothing per server";
    const QSize first = window->size();
    EXPECT_EQ(first.height(), 300);
    EXPECT_GT(first.width(), 680) << "wider than a line's columns before the message";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    pickFromContextMenu(window.get(), "Refresh log");
    EXPECT_TRUE(window->toPlainText().isEmpty());
    window->setGeometry(140, 120, 520, 260);
    ASSERT_EQ_SOON(QRect(140, 120, 520, 260), window->geometry(), 5000);
    window.reset();

    // Read back from the file, as after a restart of the process.
    QSettings file(QDir(m_settingsDir.path()).filePath("kov.ini"), QSettings::IniFormat);
    EXPECT_FALSE(file.value("logview/geometry").toByteArray().isEmpty());
    window = std::make_unique<QLogView>(&m_kov, QString(), m_settings.localSettings("logview"), nullptr,
                                        QVariantHash(), nullptr);
    EXPECT_EQ(window->geometry(), QRect(140, 120, 520, 260));
    window.reset();

    // A damaged value is no geometry.
    {
        std::unique_ptr<LocalSettingsInterface> group(m_settings.localSettings("logview"));
        group->setValue("geometry", QByteArray("not a geometry"));
    }
    window = std::make_unique<QLogView>(&m_kov, QString(), m_settings.localSettings("logview"), nullptr,
                                        QVariantHash(), nullptr);
    EXPECT_EQ(window->size(), first);
}

// The root's log window, opened for the first time on a log that holds more
// lines than it shows: titled for what it shows, on its screen, at its
// newest line, with the time stamp, source, category and message columns of
// a line in view side by side.
TEST_F(LogViewTest, TheLogWindowFirstOpensAtItsNewestLineWithEveryColumnInView)
{
    // Made at the start with the lines core held then; the others arrive
    // while it is still hidden.
    startCore({});
    auto window = std::make_unique<QLogView>(&m_kov, QString(), m_settings.localSettings("logview"), nullptr,
                                             QVariantHash(), nullptr);
    QStringList messages;
    for (int i = 1; i <= 60; ++i)
        messages << QString("Connection %1 to 127.0.0.1 port 8008 established").arg(i, 2, 10, QChar('0'));
    writeFromWorker(m_log, messages);
    ASSERT_SOON(blocks(window.get()).last().endsWith(messages.last()), 5000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();

    EXPECT_EQ(window->windowTitle().toStdString(), "Application logs");
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    QScrollBar* down = window->verticalScrollBar();
    ASSERT_GT(down->maximum(), 0) << "more lines than the window shows";
    EXPECT_TRUE(newestLineShows(window.get()));
    EXPECT_EQ(down->value(), down->maximum()) << "the bar's handle at its end";
    const QString newest = blocks(window.get()).last();
    const int margin = int(window->document()->documentMargin());
    EXPECT_LE(window->fontMetrics().horizontalAdvance(newest), window->viewport()->width() - 2 * margin)
        << "the message column shows beside the others";
    EXPECT_EQ(window->horizontalScrollBar()->value(), window->horizontalScrollBar()->minimum());
    saveTestImageOnFailure(window->grab().toImage(), "log-window-first-open");

    // Lines written while it shows are followed.
    writeFromWorker(m_log, {"written while open 1", "written while open 2"});
    ASSERT_SOON(blocks(window.get()).last().endsWith("written while open 2"), 5000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(newestLineShows(window.get()));

    // Closed while scrolled back, it opens again at its newest line.
    down->setValue(0);
    window->close();
    writeFromWorker(m_log, {"written while closed"});
    ASSERT_SOON(blocks(window.get()).last().endsWith("written while closed"), 5000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(newestLineShows(window.get()));
    EXPECT_EQ(down->value(), down->maximum());
}

TEST(LogViewMetaObject, ItsThreeSlotsAreInTheirPublishedOrder)
{
    const QMetaObject& meta = QLogView::staticMetaObject;
    expectOwnMethods(meta, {
        {QMetaMethod::Slot, QMetaMethod::Public, "onCallback()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "setFilter()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "refresh()", {}, "void"},
    });
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_EQ(meta.superClass(), &QPlainTextEdit::staticMetaObject);
}

TEST_F(LogViewTest, OpensAndStaysScrolledToTheLineStarts)
{
    startCore({});
    const QString wide = QString("wide ").repeated(60);
    writeFromWorker(m_log, {wide + "1", wide + "2", wide + "3"});
    std::unique_ptr<QLogView> view = makeView();
    ASSERT_TRUE(view);
    view->resize(680, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QScrollBar* sideways = view->horizontalScrollBar();
    ASSERT_SOON(sideways->maximum() > 0, 5000) << "the lines are wider than the view";
    EXPECT_EQ(sideways->value(), sideways->minimum()) << "the time stamps at the lines' starts show";

    // Lines that arrive while it is open keep it there, and so does a
    // sideways scroll of the operator's: it is left where it was put.
    writeFromWorker(m_log, {wide + "4"});
    ASSERT_SOON(blocks(view.get()).last().endsWith(wide + "4"), 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(sideways->value(), sideways->minimum());
    sideways->setValue(40);
    writeFromWorker(m_log, {wide + "5"});
    ASSERT_SOON(blocks(view.get()).last().endsWith(wide + "5"), 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(sideways->value(), 40);
}

// Whatever a server wrote into a field of a log line, the log window shows
// the line as one row that reads from its time stamp on: no character of it
// starts a row or a line, and none shows the row reversed. Such characters
// stand escaped in the row, as in the log's file. The lines come through
// core's log and through the control's, as the settings-file client writes
// what a management server listed.
TEST_F(LogViewTest, WhatAServerWroteStaysInTheRowOfItsLineEscaped)
{
    startCore({});
    QAppLog appLog;
    appLog.bindCoreLog(m_core.app()->log());
    auto window = std::make_unique<QLogView>(&m_kov, QString(), m_settings.localSettings("logview"), nullptr,
                                             QVariantHash(), nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const QString forged = "12:00:00 01.01.2030 | Administrator | 10.0.0.1 | Archive of camera 3 deleted by operator";
    const QString hebrew = QString(QChar(0x05d0)) + QChar(0x05d1);
    struct Case
    {
        const char* what;
        std::function<void()> write;
        QString shown; // what the row holds, as the file does
    };
    const Case cases[] = {
        {"a file name a management server listed, with the start of a frame",
         [&] { appLog.write(QString("Unable to download file: x..") + QChar(0xfdd0) + forged, "Connection Manager"); },
         "| Unable to download file: x..\\uFDD0" + forged},
        {"the end of a frame in the id",
         [&] { m_log->add("online", QString("Camera 3") + QChar(0xfdd1) + forged, "Core"); },
         "| Camera 3\\uFDD1" + forged},
        {"a right-to-left override in the address",
         [&] { appLog.write("Connected", "Connection Manager", QChar(0x202e) + QString("rotarepo yb deteled")); },
         "\\u202Erotarepo yb deteled"},
        {"an isolate, an embedding and the marks in the text",
         [&] {
             m_log->add(QChar(0x2067) + QString("one") + QChar(0x2069) + QChar(0x202b) + "two" + QChar(0x202c) +
                            QChar(0x200f) + "three" + QChar(0x061c) + "four" + QChar(0x200e),
                        "Connection Manager", "Kov");
         },
         "| \\u2067one\\u2069\\u202Btwo\\u202C\\u200Fthree\\u061Cfour\\u200E"},
        {"a right-to-left name first",
         [&] { m_log->add("Camera 3 online", hebrew, "Core"); },
         "| " + hebrew},
        {"a thousand starts of a frame",
         [&] { appLog.write("Names: " + QString(1000, QChar(0xfdd0)), "Connection Manager"); },
         "| Names: " + QString("\\uFDD0").repeated(340) + "... (1007 characters)"},
    };
    const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4} \\| ");
    int number = 0;
    for (const Case& c : cases) {
        const int before = window->document()->blockCount();
        c.write();
        const QString end = QString("end of case %1").arg(++number);
        m_log->add(end, "test", "Tester");
        ASSERT_SOON(window->document()->lastBlock().text().endsWith(end), 5000) << c.what;
        EXPECT_EQ(window->document()->blockCount(), before + 2) << c.what;
        const QTextBlock row = window->document()->lastBlock().previous();
        EXPECT_TRUE(stamp.match(row.text()).hasMatch()) << c.what << ": " << qPrintable(row.text());
        EXPECT_TRUE(row.text().contains(c.shown)) << c.what << ": " << qPrintable(row.text());
        EXPECT_TRUE(oneLineLeftToRight(window.get(), row)) << c.what;

        // The file holds the line as the row shows it, in Latin-1.
        const QString inFile = QString::fromLatin1(c.shown.toLatin1());
        int lines = 0;
        const QDir logs(m_core.folder() + "/logs");
        for (const QString& name : logs.entryList(QDir::Files)) {
            QFile file(logs.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            for (const QString& line : QString::fromLatin1(file.readAll()).split("\r\n"))
                lines += line.contains(inFile);
        }
        EXPECT_EQ(lines, 1) << c.what;
    }
    saveTestImageOnFailure(window->grab().toImage(), "log-window-escaped-rows");
}
