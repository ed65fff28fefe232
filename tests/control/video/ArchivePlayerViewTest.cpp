// The archive player view over scripted players: which player it drives,
// the lit button of each state, the range buttons, the status line and the
// turn to a vertical panel.
#include "ArchivePlayerInterface.h"
#include "ArchiveTestSupport.h"
#include "IconManagerInterface.h"
#include "MSecsTime.h"
#include "QArchMapBarWidget.h"
#include "QArchMapFullWidget.h"
#include "QKovArchive.h"
#include "QKovArchivePlayer.h"
#include "QKovArchivePlayerView.h"
#include "QKovTaskScheduler.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr qint64 kPlayerViewT0 = 1767225600000LL; // 2026-01-01 00:00 UTC
constexpr qint64 kPlayerViewDay = 86400000;

// Hands out one distinct icon per name and state and remembers which is which.
class TestIcons : public IconManagerInterface
{
public:
    QStringList iconNames() override { return {}; }
    void setIcon(const QString&, const QIcon&) override {}
    void setIcon(const QString&, const QString&) override {}
    void resetIcon(const QString&) override {}
    QIcon icon(const QString& objectName, int state) override
    {
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor::fromHsv(int(m_names.size() * 7) % 360, 255, 255));
        QIcon icon(pixmap);
        m_names[icon.cacheKey()] = (state ? QStringLiteral("on_") : QString()) + objectName;
        return icon;
    }
    QString nameOf(const QIcon& icon) const
    {
        auto it = m_names.find(icon.cacheKey());
        return it == m_names.end() ? QString() : it->second;
    }

private:
    std::map<qint64, QString> m_names;
};

class ArchiveView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVector<qint64> frames;
        for (qint64 t = kPlayerViewT0; t < kPlayerViewT0 + 4000; t += 40)
            frames.append(t);
        m_players = std::make_unique<ScriptedPlayers>(std::vector<QVector<qint64>>{frames, frames, frames});
        m_players->kov.parts.iconManager = &m_icons;
        m_app = m_players->app.get();
        m_archive = m_players->archive.get();
    }

    void TearDown() override { m_players.reset(); }

    std::unique_ptr<QKovArchivePlayerView> makeView(const QVariantHash& context = {})
    {
        return std::make_unique<QKovArchivePlayerView>(&m_players->kov, QStringLiteral("ArchPlayerView"), nullptr, nullptr,
                                                       context, nullptr);
    }

    ArchivePlayerInterface* player(int number = 0) { return m_archive->player(number); }

    FixedTimeZone m_zone{"Europe/Berlin"};
    TestIcons m_icons;
    std::unique_ptr<ScriptedPlayers> m_players;
    ScriptedApp* m_app = nullptr;
    QKovArchive* m_archive = nullptr;
};

} // namespace

TEST_F(ArchiveView, TheContextsArchiveNumberChoosesThePlayerPlayerZeroOtherwise)
{
    const struct
    {
        QVariantHash context;
        int number;
    } cases[] = {
        {{}, 0},
        {{{"archnum", 2}}, 2},
        {{{"archnum", 3}}, 0},
        {{{"archnum", -1}}, 0},
    };
    for (const auto& c : cases) {
        auto view = makeView(c.context);
        EXPECT_EQ(c.number, view->playerNumber()) << c.context.value("archnum").toInt();
        EXPECT_EQ(m_archive->playerObject(c.number), view->player());
        // The buttons drive that player.
        view->findChild<QToolButton*>("playX2Button")->click();
        EXPECT_EQ(PlayX2, player(c.number)->state());
        view->findChild<QToolButton*>("stopButton")->click();
        EXPECT_EQ(Stopped, player(c.number)->state());
    }
}

TEST_F(ArchiveView, TheButtonOfTheStateIsLitErrorLightsNone)
{
    auto view = makeView();
    const char* buttons[] = {"playX1Button",   "playX2Button",   "playMaxButton", "playBackButton",
                             "stepForwButton", "stepBackButton", "stopButton"};
    const char* icons[] = {"play", "play_x2", "play_max", "play_back", "step_forward", "step_back", "stop"};
    const auto lit = [&]() {
        QStringList on;
        for (const char* name : buttons) {
            const QString icon = m_icons.nameOf(view->findChild<QToolButton*>(name)->icon());
            if (icon.startsWith("on_"))
                on << QString(name) + "=" + icon;
        }
        return on;
    };
    // Steps stop at once: each state is shown by the icons of the state the
    // player is in when the change arrives.
    for (int state : {PlayX1, PlayX2, PlayMax, PlayBack}) {
        SCOPED_TRACE(state);
        view->findChild<QToolButton*>(buttons[state])->click();
        const QStringList expected{QString(buttons[state]) + "=on_" + icons[state]};
        EXPECT_TRUE(QTest::qWaitFor([&] { return lit() == expected; }, 10000)) << qPrintable(lit().join(","));
    }
    view->findChild<QToolButton*>("stopButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lit() == QStringList{"stopButton=on_stop"}; }, 10000));

    // A stream that cannot deliver while the player plays: Error.
    view->findChild<QToolButton*>("playX1Button")->click();
    m_app->stream(0)->announce(-2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lit().isEmpty() && player()->state() == Error; }, 10000));
    // Every other button shows its plain icon.
    EXPECT_EQ("play", m_icons.nameOf(view->findChild<QToolButton*>("playX1Button")->icon()));
}

TEST_F(ArchiveView, TheRangeButtonsAskThePlayerForADayOrAWiderRange)
{
    auto view = makeView();
    QSignalSpy ranges(qobject_cast<QKovArchivePlayer*>(m_archive->playerObject(0)), &QKovArchivePlayer::mapRangeChanged);

    // The day the clocks go forward has 23 hours.
    view->setClock([] { return QDateTime(QDate(2026, 3, 29), QTime(15, 0), Qt::LocalTime).toMSecsSinceEpoch(); });
    view->findChild<QToolButton*>("showAllDayButton")->click();
    const qint64 midnight = QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    EXPECT_EQ(midnight, player()->mapRangeBegin());
    EXPECT_EQ(midnight + 23 * 3600000LL, player()->mapRangeEnd());

    // 60 days grow to 84; 84 would grow to 117.6, which the player refuses.
    player()->setMapRange(kPlayerViewT0, kPlayerViewT0 + 60 * kPlayerViewDay);
    ranges.clear();
    QToolButton* extend = view->findChild<QToolButton*>("extendMapRangeButton");
    extend->click();
    EXPECT_EQ(kPlayerViewT0 - 12 * kPlayerViewDay, player()->mapRangeBegin());
    EXPECT_EQ(kPlayerViewT0 + 72 * kPlayerViewDay, player()->mapRangeEnd());
    extend->click();
    EXPECT_EQ(kPlayerViewT0 - 12 * kPlayerViewDay, player()->mapRangeBegin());
    EXPECT_EQ(1, ranges.count());
    // A fifth of less than 5 ms is nothing.
    player()->setMapRange(kPlayerViewT0, kPlayerViewT0 + 4);
    ranges.clear();
    extend->click();
    EXPECT_EQ(0, ranges.count());
}

TEST_F(ArchiveView, TheLabelShowsTheTimelinesStatusAndTallPanelsStack)
{
    auto view = makeView();
    view->resize(900, 300);
    view->show();
    QLabel* label = view->findChild<QLabel*>("archiveMessageLabel");
    ASSERT_TRUE(label);

    // Until something is sought the streams wait for a place to start from,
    // not for data that is coming: the line says nothing.
    QSignalSpy syncing(m_archive->playerObject(0), SIGNAL(syncingChanged()));
    m_app->stream(0)->announce(0);
    ASSERT_TRUE(syncing.wait(10000));
    EXPECT_TRUE(player()->isSyncing());
    EXPECT_EQ("", label->text().toStdString());

    ASSERT_TRUE(player()->seek(kPlayerViewT0 + 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "Waiting for data ..."; }, 10000));
    m_app->stream(0)->ready();
    ASSERT_TRUE(player()->playX1());
    // Playing: the time of day of the position.
    QArchMapBarWidget* bar = view->mapWidget()->bar();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return bar->position() > kPlayerViewT0 + 1000 && label->text() == msecsToTimeString(bar->position());
        },
        10000))
        << qPrintable(label->text());

    // What went wrong, in words (no display shows a camera of the scripted
    // archive, so a stream that cannot deliver has nothing to serve), and
    // the end of the recording instead of a wait for good.
    const qint64 end = m_app->stream(0)->endTime();
    const struct
    {
        const char* command;
        qint64 notice;
        qint64 seek;
        const char* line;
    } lines[] = {
        {"playX1", -1, 0, "Error ! Unreadable data"},
        {"playBack", -2, 0, "Error ! Cannot play backwards"},
        {"playX1", -2, 0, "Error ! No camera shown"},
        {"playX1", 0, end + 60000, "End of recording"},
        {"playX1", 0, end - 200, "End of recording"},
        {"playX1", 0, kPlayerViewT0 + 2000, "Waiting for data ..."},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        if (l.seek)
            ASSERT_TRUE(player()->seek(l.seek));
        ASSERT_TRUE(QMetaObject::invokeMethod(m_archive->playerObject(0), l.command));
        if (l.notice)
            m_app->stream(0)->announce(l.notice);
        EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == l.line; }, 10000)) << qPrintable(label->text());
        // Two lines at most, within the label's width.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->width() << "x" << label->height();
        m_app->stream(0)->ready();
        ASSERT_TRUE(player()->stop());
    }

    // Taller than wide: the controls stack and the map turns; square keeps
    // it. Told directly: the window manager may hold a window's size.
    auto* controls = view->findChild<QWidget*>("archiveControlsWidget");
    auto* layout = qobject_cast<QBoxLayout*>(controls->layout());
    const auto resizeTo = [&](const QSize& size) {
        QResizeEvent event(size, view->size());
        QApplication::sendEvent(view.get(), &event);
    };
    resizeTo(QSize(300, 600));
    EXPECT_TRUE(view->isVertical());
    EXPECT_EQ(QBoxLayout::TopToBottom, layout->direction());
    EXPECT_EQ(QArchMapBarWidget::kVertical, view->mapWidget()->bar()->orientation());
    resizeTo(QSize(500, 500));
    EXPECT_TRUE(view->isVertical());
    resizeTo(QSize(600, 300));
    EXPECT_FALSE(view->isVertical());
    EXPECT_EQ(QArchMapBarWidget::kHorizontal, view->mapWidget()->bar()->orientation());
    EXPECT_EQ(QBoxLayout::LeftToRight, layout->direction());
}
