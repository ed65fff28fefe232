// Keys inside an open pop-up, with the built-in key bindings of a connected
// profile: the arrows move the pop-up's highlight and no camera.
#include "ControlOnSim.h"

#include "OvraSimPtzRecord.h"
#include "OvraSimRecords.h"
#include "QCurrentItem.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "TestWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <optional>

namespace {

// The first PTZ record the server received after the mark.
std::optional<ovrasim::OvraSimPtzRecord> firstPtzAfter(ovrasim::OvraSimServer& sim, uint64_t mark)
{
    const auto entry = sim.log().waitForRecord(1, ovrasim::RecordPtz, std::chrono::milliseconds(10000), mark);
    if (!entry)
        return std::nullopt;
    return ovrasim::OvraSimPtzRecord::fromEntry(*entry);
}

// Waits, with the event loop running (a key's release runs a moment later),
// until the server received that many PTZ records after the mark.
bool ptzRecordsCame(ovrasim::OvraSimServer& sim, uint64_t mark, int count)
{
    return KOV_WAIT_FOR(
        [&] {
            int records = 0;
            for (const auto& entry : sim.log().records(1, ovrasim::RecordPtz))
                records += entry.seq > mark ? 1 : 0;
            return records >= count;
        }(),
        10000);
}

class PopupKeys : public ControlOnSim
{
};

TEST_F(PopupKeys, DownMovesTheOpenPopupsHighlightAndNoCamera)
{
    ASSERT_TRUE(connectAndShowTheCameras());
    m_kov->current()->setVideoChannel(camera(0));
    QGridLayoutView* view = grid();

    // Without a pop-up, Up turns the camera: the binding is there.
    uint64_t mark = m_home.sim().log().lastSeq();
    QTest::keyClick(view, Qt::Key_Up);
    auto up = firstPtzAfter(m_home.sim(), mark);
    ASSERT_TRUE(up);
    EXPECT_GT(up->params[1], 0.0) << "up";
    // The stop of that key comes too.
    ASSERT_TRUE(ptzRecordsCame(m_home.sim(), mark, 2));

    // Down inside the open pop-up; the highlighted row before and after.
    const auto pressDown = [](QWidget* popup, const std::function<QString()>& highlight) {
        QStringList rows{highlight()};
        QWidget* focus = popup->focusWidget() ? popup->focusWidget() : popup;
        QTest::keyClick(focus, Qt::Key_Down);
        rows << highlight();
        popup->close();
        return rows;
    };
    const struct
    {
        const char* popup;
        // Opens the pop-up, presses Down in it and closes it; the rows seen.
        std::function<QStringList()> run;
    } cases[] = {
        {"the cell's context menu",
         [&] {
             QStringList rows;
             // Runs inside the menu's own loop.
             QTimer::singleShot(0, view, [&] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 if (menu)
                     rows = pressDown(menu, [menu] {
                         QAction* action = menu->activeAction();
                         return action ? action->text() : QString("-");
                     });
             });
             QContextMenuEvent event(QContextMenuEvent::Mouse, areaCentre(0), view->mapToGlobal(areaCentre(0)));
             QApplication::sendEvent(view, &event);
             return rows;
         }},
        {"a combo box's list",
         [&] {
             auto* box = new QComboBox(m_host.get());
             box->addItems({"north", "south", "east"});
             box->move(600, 400);
             box->show();
             box->showPopup();
             if (!KOV_WAIT_FOR(QApplication::activePopupWidget(), 10000))
                 return QStringList();
             return pressDown(QApplication::activePopupWidget(),
                              [box] { return box->view()->currentIndex().data().toString(); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        mark = m_home.sim().log().lastSeq();
        const QStringList rows = c.run();
        ASSERT_EQ(rows.size(), 2) << "the pop-up opened";
        EXPECT_NE(rows.at(1), rows.at(0)) << "the highlight moves";
        ASSERT_SOON(!QApplication::activePopupWidget(), 10000);
        // Closed, Up turns the camera again; had Down moved it inside the
        // pop-up, that record would have come first.
        QTest::keyClick(view, Qt::Key_Up);
        auto next = firstPtzAfter(m_home.sim(), mark);
        ASSERT_TRUE(next);
        EXPECT_GT(next->params[1], 0.0) << "the first command after the pop-up opened is Up's";
        // Its stop comes before the next mark.
        ASSERT_TRUE(ptzRecordsCame(m_home.sim(), mark, 2));
    }
}

} // namespace
