// The server list page and the camera page: their behaviour on their own,
// and end to end against core and the simulated recording server.
#include "CoreMessage.h"
#include "CoreObject.h"
#include "IfOvraMessages.h"
#include "IfVideoChannel.h"
#include "KovDeviceOvra.h"
#include "ModalDriver.h"
#include "OvraFixture.h"
#include "QCmdDialog.h"
#include "QOvraCameraConfigurationView.h"
#include "QOvraConfigurationView.h"
#include "QServerInfoView.h"
#include "QSetPresetNameDialog.h"
#include "ShownText.h"
#include "TestCmdLine.h"
#include "TestKov.h"
#include "TestPageHost.h"
#include "TestStreamView.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using synctest::BoxAnswerer;
using synctest::kTimeoutMs;

namespace {

// Page names begin with the view type the plug-in registers; the rest of the camera page's name is
// the channel the preview shows and the object the tests wait for.
const QString kListPage = QStringLiteral("OvraManagerConfig.object.OvraConnectionManager.kov");
const QString kCameraPage = QStringLiteral("OvraCameraConfig.video.live.0.ovra.001.0");

QList<QServerInfoView*> rows(QWidget* page)
{
    return page->findChildren<QServerInfoView*>();
}

// A row as "number|address|port|login|password".
QString rowText(QServerInfoView* row)
{
    // The number label and port field are read as shown, while address, login and password come
    // from the accessors that give back whole texts; a new row yields five empty parts, "||||".
    return QStringList{row->numberLabel()->text(), row->address(), row->portField()->text(), row->login(),
                       row->password()}
        .join('|');
}

QStringList presetRows(QWidget* page)
{
    // Column 0 holds the preset number and column 1 its name; each row must have items in both
    // columns, as item() is null for an empty cell.
    auto* table = page->findChild<QTableWidget*>("presetsWidget");
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << table->item(row, 0)->text() + " " + table->item(row, 1)->text();
    return out;
}

// Adds a preset through the page's button and dialog as the operator does.
void addPresetThroughDialog(QWidget* page, const QString& number, const QString& name)
{
    // The driver is armed before the click, since the dialog runs modally inside click(); seen
    // counts the dialogs it handled.
    ModalDriver<QSetPresetNameDialog> driver([&](QSetPresetNameDialog* dialog) {
        dialog->findChild<QLineEdit*>("presetEdit")->setText(number);
        dialog->findChild<QLineEdit*>("nameEdit")->setText(name);
        dialog->accept();
    });
    page->findChild<QToolButton*>("addPresetButton")->click();
    EXPECT_EQ(1, driver.seen);
}

class OvraPages : public OvraTest
{
protected:
    void SetUp() override
    {
        OvraTest::SetUp();
        if (HasFatalFailure())
            return;
        // The plug-in's init registers the two page types, so createView can make them by name.
        m_plugin = std::make_unique<KovDeviceOvra>();
        ASSERT_TRUE(m_plugin->init(QString(), &m_kov));
    }

    void TearDown() override
    {
        // The plug-in goes while the connection manager and core still exist.
        m_plugin.reset();
        OvraTest::TearDown();
    }

    // A page made by name, as the configuration view makes it.
    std::unique_ptr<QWidget> openPage(TestPageHost& host, const QString& name)
    {
        // The caller owns the page through the returned pointer; a null page is reported but still
        // returned.
        std::unique_ptr<QWidget> page(m_views.createView(&host, name, nullptr, nullptr, QVariantHash()));
        EXPECT_NE(nullptr, page.get());
        return page;
    }

    std::unique_ptr<KovDeviceOvra> m_plugin;
};

} // namespace

TEST(QServerInfoViewTest, NewRowIsEmptyKeepsThePasswordMaskedAndStaysLow)
{
    QServerInfoView row;
    EXPECT_EQ("||||", rowText(&row));
    EXPECT_EQ(QString(), row.stateLabel()->text());
    row.passwordField()->setText("s3cr et");
    EXPECT_EQ(QLineEdit::Password, row.passwordField()->echoMode());
    EXPECT_EQ("s3cr et", row.password());
    QStringList words;
    // 40 words and 39 spaces make 519 characters, far wider than the 400 px row, so the row keeps
    // its height only if the state label wraps.
    for (int i = 0; i < 40; ++i)
        words << "Reconnecting";
    row.stateLabel()->setText(words.join(' '));
    row.resize(400, 200);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_TRUE(row.stateLabel()->wordWrap());
    EXPECT_LE(row.height(), 50);
}

// An entry of core's list whose texts are of 10 MB: the row shows them cut
// and gives them back whole while they are not edited.
TEST(QServerInfoViewTest, TenMegabyteTextsAreShownCutAndGivenBackWhole)
{
    // The address is 8 + 10,000,000 characters; the login and password are 2 + 10,000,000 each.
    const int size = 10 * 1000 * 1000;
    const QString address = "10.0.0.1" + QString(size, 'a');
    const QString login = "op" + QString(size, 'l');
    const QString password = "pw" + QString(size, 'p');
    QServerInfoView row;
    row.setTexts(address, login, password);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_EQ(ShownText::cut(address), row.addressField()->text());
    EXPECT_EQ(ShownText::cut(login), row.loginField()->text());
    EXPECT_EQ(ShownText::cut(password), row.passwordField()->text());
    EXPECT_EQ(address, row.address());
    EXPECT_EQ(login, row.login());
    EXPECT_EQ(password, row.password());
    // An edited field is read back as typed, while the untouched fields still give their whole
    // texts.
    row.addressField()->setText("10.0.0.2");
    EXPECT_EQ("10.0.0.2", row.address());
    EXPECT_EQ(login, row.login());
}

// An address and a login longer than their fields show their starts, the
// part that names the server, as the page fills its rows.
TEST(QServerInfoViewTest, LongTextsShowTheirStartsInTheirFields)
{
    // The address is 20 + 80 + 12 = 112 characters and the login 9 + 80 = 89, both wider than
    // their fields in a 754 px row.
    const QString address = "recorder-north-gate." + QString(80, 'x') + ".example.com";
    const QString login = "operator-" + QString(80, 'o');
    QServerInfoView row;
    row.setTexts(address, login, "pw");
    row.resize(754, 50);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    for (QLineEdit* field : {row.addressField(), row.loginField()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // Without this check, the start checks below could pass on a text that simply fits.
        ASSERT_GT(field->fontMetrics().horizontalAdvance(field->text()), field->width()) << "longer than the field";
        EXPECT_EQ(field->cursorPosition(), 0);
        // A cursor rectangle left of the field's middle means the text is scrolled to its start.
        EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), field->width() / 2)
            << "the field shows the text's start";
    }
}

// The state poll shares a second among the rows; with more than 1000 rows
// (the start options allow it) it must not become a 0 ms busy timer.
TEST(QOvraServerListPageTest, ThePollNeverTicksFasterThanItsFloor)
{
    TestKov kov;
    TestCmdLine options;
    // Raises the offered maximum so that the 1001-row case can be entered.
    options.values["maxOvraServerCount"] = "1500";
    kov.parts.cmdLine = &options;
    QOvraConfigurationView page(&kov, kListPage, nullptr, nullptr, QVariantHash(), nullptr);
    // Only timers owned by the page are listed, so a single entry means the poll is the page's one
    // timer.
    const auto pollIntervals = [&page] {
        QList<int> intervals;
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(&page))
            intervals << timer.interval;
        return intervals;
    };
    int count = 0;
    ModalDriver<QInputDialog> input([&](QInputDialog* dialog) {
        dialog->setIntValue(count);
        dialog->accept();
    });
    const struct
    {
        int rows;
        int interval;
    } cases[] = {{1, 1000}, {99, 10}, {1001, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // count is captured by reference, so the next dialog answers with this case's row count.
        count = c.rows;
        page.findChild<QPushButton*>("pushButton")->click();
        ASSERT_EQ(c.rows, rows(&page).size());
        EXPECT_EQ(QList<int>{c.interval}, pollIntervals());
    }
}

TEST(QOvraCameraPageTest, WithoutACameraTheSlidersAndPresetsStillWork)
{
    TestKov kov;
    QViewManager views;
    views.init();
    // The page's preview comes from this factory, so it can be found as a TestStreamView.
    ASSERT_TRUE(views.registerView("video", QString(), "Video", "video", new QViewFactory<TestStreamView>(&kov, 2)));
    kov.parts.views = &views;
    TestPageHost host;
    // TestKov has no core, so the page has no camera behind it.
    QOvraCameraConfigurationView page(&kov, kCameraPage, nullptr, nullptr, QVariantHash(), &host);
    EXPECT_TRUE(host.applyButton());

    // The preview shows the camera's channel; the selector picks its stream.
    auto* preview = page.findChild<TestStreamView*>();
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ("video.live.0.ovra.001.0", preview->channel);
    EXPECT_TRUE(preview->property("showInfo").toBool());
    EXPECT_EQ(Qt::NoContextMenu, preview->contextMenuPolicy());
    auto* stream = page.findChild<QComboBox*>("streamBox");
    EXPECT_EQ("Stream 3", stream->currentText());
    stream->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which is the signal the page reacts to, so the
    // signal is emitted as a user's pick would emit it.
    emit stream->activated(0);
    EXPECT_EQ(QList<int>({0}), preview->streams);
    auto* pan = page.findChild<QSlider*>("panSlider");
    auto* panEdit = page.findChild<QLineEdit*>("panEdit");
    auto* tiltEdit = page.findChild<QLineEdit*>("tiltEdit");
    EXPECT_EQ("1", panEdit->text());
    EXPECT_EQ("1", tiltEdit->text());
    EXPECT_TRUE(panEdit->isReadOnly());
    const struct
    {
        int value;
        const char* text;
    } slides[] = {{150, "1.5"}, {10, "0.1"}, {200, "2"}, {5, "0.1"}, {999, "2"}};
    for (const auto& c : slides) {
        SCOPED_TRACE(c.value);
        pan->setValue(c.value);
        EXPECT_EQ(c.text, panEdit->text());
    }
    // No camera: Apply sends nothing and says nothing.
    host.pressApply();

    // Adding changes the table at once; the same number renames its row;
    // the rows stay ordered by number, highest first, names with numbers.
    const QList<QPair<int, QString>> added = {{5, "Door"}, {12, "Gate"}, {3, "Yard"}, {5, "Hall"}};
    // Four adds make three rows, because the second 5 turns Door into Hall.
    for (const auto& p : added)
        addPresetThroughDialog(&page, QString::number(p.first), p.second);
    EXPECT_EQ(QStringList({"12 Gate", "5 Hall", "3 Yard"}), presetRows(&page));

    // Numbers that are not numbers, and a name that looks like one.
    {
        // One box per refused number: a negative, letters and an empty text are all refused.
        synctest::BoxAnswerer boxes({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
        for (const char* bad : {"-1", "abc", ""})
            addPresetThroughDialog(&page, bad, "X");
        ASSERT_EQ(3, boxes.boxes.size());
        for (const auto& box : boxes.boxes)
            EXPECT_EQ(QStringList({"Error", "Preset must be a number!"}), QStringList({box.title, box.text}));
    }
    // A name made of digits is kept as a name, giving the row "7 3".
    addPresetThroughDialog(&page, "7", "3");
    addPresetThroughDialog(&page, "3", "Back yard");
    EXPECT_EQ(QStringList({"12 Gate", "7 3", "5 Hall", "3 Back yard"}), presetRows(&page));

    // Removing: nothing without a current row, the current row otherwise.
    auto* table = page.findChild<QTableWidget*>("presetsWidget");
    auto* remove = page.findChild<QToolButton*>("removePresetButton");
    // (-1, -1) leaves no current cell.
    table->setCurrentCell(-1, -1);
    remove->click();
    EXPECT_EQ(4, table->rowCount());
    // Row 1 is "7 3" in the highest-first order.
    table->setCurrentCell(1, 0);
    remove->click();
    EXPECT_EQ(QStringList({"12 Gate", "5 Hall", "3 Back yard"}), presetRows(&page));

    // Editing without a camera warns and keeps the row.
    synctest::BoxAnswerer boxes({QMessageBox::Ok});
    // Both the edit dialog and the warning after it are answered within the emit below.
    ModalDriver<QSetPresetNameDialog> driver([](QSetPresetNameDialog* dialog) {
        EXPECT_EQ("Edit preset", dialog->windowTitle());
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("presetEdit")->isReadOnly());
        EXPECT_EQ("5", dialog->findChild<QLineEdit*>("presetEdit")->text());
        dialog->findChild<QLineEdit*>("nameEdit")->setText("Porch");
        dialog->accept();
    });
    // Row 1, column 1 is "5 Hall"; a double-click opens the dialog in edit mode with the number
    // fixed.
    emit table->cellDoubleClicked(1, 1);
    EXPECT_EQ(1, driver.seen);
    ASSERT_EQ(1, boxes.boxes.size());
    EXPECT_EQ("Unable to edit preset!", boxes.boxes.at(0).text);
    EXPECT_EQ(QStringList({"12 Gate", "5 Hall", "3 Back yard"}), presetRows(&page));
}

TEST_F(OvraPages, ServerListPageShowsEditsAndResizesCoresList)
{
    connectProfile(1);
    // Index 0 is the simulated server, whose id ovra.001 is waited for; index 1 is free; index 2
    // points at port 1, where nothing answers.
    ASSERT_TRUE(setOvraServerList(&m_kov, nullptr, {simEntry(), OvraServerEntry(), {"127.0.0.1", 1, "x", "y"}}));
    ASSERT_TRUE(waitAttached("ovra.001"));

    TestPageHost host;
    std::unique_ptr<QWidget> page = openPage(host, kListPage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(host.applyButton());
    QList<QServerInfoView*> shown = rows(page.get());
    ASSERT_EQ(3, shown.size());
    const QString port = QString::number(m_sim->port());
    EXPECT_EQ("1|127.0.0.1|" + port + "|op|pw", rowText(shown.at(0)));
    // A free entry read from core shows its stored port 0.
    EXPECT_EQ("2||0||", rowText(shown.at(1)));
    EXPECT_EQ("3|127.0.0.1|1|x|y", rowText(shown.at(2)));
    EXPECT_EQ(QLineEdit::Password, shown.at(0)->passwordField()->echoMode());

    // The polled states: the server's name while connected, the refusal
    // once it turns the logins away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.at(0)->stateLabel()->text() == "OvraSim"; }, kTimeoutMs))
        << qPrintable(shown.at(0)->stateLabel()->text());
    // Closing the links makes core log in again, and with the changed results those logins fail,
    // which the row shows as Access denied.
    m_sim->setLoginResult(0, 1);
    m_sim->setLoginResult(1, 1);
    m_sim->closeLink(0);
    m_sim->closeLink(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.at(0)->stateLabel()->text() == "Access denied"; }, kTimeoutMs))
        << qPrintable(shown.at(0)->stateLabel()->text());
    // Set back so that core's next logins succeed again.
    m_sim->setLoginResult(0, 0);
    m_sim->setLoginResult(1, 0);

    // Apply with a changed port writes it.
    shown.at(2)->portField()->setText("9100");
    host.pressApply();
    // Rows map to core's entries by position, so row 3 is entry 2.
    EXPECT_EQ(9100, serverList().at(2).port);

    // A port TCP cannot use is refused whole, naming the row; a free row's
    // port is not looked at.
    {
        BoxAnswerer boxes({QMessageBox::Ok, QMessageBox::Ok});
        // Row 2 is free, so its bad port raises no box of its own; both boxes come from row 3.
        shown.at(1)->portField()->setText("abc");
        for (const char* bad : {"70000", "abc"}) {
            shown.at(2)->portField()->setText(bad);
            host.pressApply();
        }
        ASSERT_EQ(2, boxes.boxes.size());
        EXPECT_EQ(QStringList({"Error", "Incorrect port of server 3 !"}),
                  QStringList({boxes.boxes.at(0).title, boxes.boxes.at(0).text}));
        // Neither refused Apply wrote anything, so the stored port is still 9100.
        EXPECT_EQ(9100, serverList().at(2).port);
        // The field gets back the stored value.
        shown.at(2)->portField()->setText("9100");
    }

    // The number of servers: cancel changes nothing, 5 writes five entries
    // at once, 0 an empty list.
    int answer = -1;
    int offeredMax = 0;
    // An answer of -1 cancels; otherwise the dialog, which opens at the current row count, is
    // given the answer.
    ModalDriver<QInputDialog> input([&](QInputDialog* dialog) {
        offeredMax = dialog->intMaximum();
        EXPECT_EQ(int(rows(page.get()).size()), dialog->intValue());
        if (answer < 0) {
            dialog->reject();
            return;
        }
        dialog->setIntValue(answer);
        dialog->accept();
    });
    auto* change = page->findChild<QPushButton*>("pushButton");
    change->click();
    // Without the start option, the dialog offers at most 99.
    EXPECT_EQ(99, offeredMax);
    TestCmdLine options;
    options.values["maxOvraServerCount"] = "7";
    // The option is read when the dialog opens and removed right after, so later clicks offer 99
    // again.
    m_kov.parts.cmdLine = &options;
    change->click();
    m_kov.parts.cmdLine = nullptr;
    EXPECT_EQ(7, offeredMax);
    EXPECT_EQ(3, serverList().size());
    EXPECT_EQ(3, rows(page.get()).size());

    answer = 5;
    change->click();
    QList<OvraServerEntry> list = serverList();
    ASSERT_EQ(5, list.size());
    // Growing the list keeps entries 0 to 2 as they were and adds free entries with port 0.
    EXPECT_EQ(9100, list.at(2).port);
    EXPECT_TRUE(list.at(3).isFree());
    EXPECT_TRUE(list.at(4).isFree());
    EXPECT_EQ(0, list.at(4).port);
    shown = rows(page.get());
    ASSERT_EQ(5, shown.size());
    // A row added on the page shows an empty port, unlike the "0" of a free row read from core.
    EXPECT_EQ("5||||", rowText(shown.at(4)));

    answer = 0;
    change->click();
    EXPECT_TRUE(serverList().isEmpty());
    EXPECT_TRUE(rows(page.get()).isEmpty());
    // The dialogs seen are two cancels, then 5, then 0.
    EXPECT_EQ(4, input.seen);
}

TEST_F(OvraPages, CameraPageReadsWritesAndNamesPresets)
{
    connectProfile(2);
    // The page is opened only once core serves the camera it edits.
    ASSERT_TRUE(waitAttached("video.live.0.ovra.001.0"));

    TestPageHost host;
    std::unique_ptr<QWidget> page = openPage(host, kCameraPage);
    ASSERT_TRUE(page);
    // Core's values for a camera nobody configured yet.
    EXPECT_EQ("MPEG4", page->findChild<QComboBox*>("codecBox")->currentText());
    EXPECT_EQ(75, page->findChild<QSpinBox*>("keyQualityBox")->value());
    EXPECT_EQ(75, page->findChild<QSpinBox*>("deltaQualityBox")->value());
    EXPECT_EQ(100, page->findChild<QSlider*>("panSlider")->value());

    page->findChild<QComboBox*>("codecBox")->setCurrentText("MJPEG");
    page->findChild<QComboBox*>("frameRate3Box")->setCurrentText("SLOW");
    page->findChild<QSpinBox*>("keyQualityBox")->setValue(80);
    page->findChild<QSpinBox*>("deltaQualityBox")->setValue(60);
    page->findChild<QSlider*>("panSlider")->setValue(150);
    EXPECT_EQ("1.5", page->findChild<QLineEdit*>("panEdit")->text());
    // Apply reaches the simulated server asynchronously, so its recorded settings are polled.
    host.pressApply();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const ovrasim::OvraSimCameraSettings s = m_sim->cameraSettings(0);
            return s.qualitySet && s.codecSet && s.keyQuality == 80 && s.deltaQuality == 60 && s.frameRate == 2
                   && s.codec == 2;
        },
        kTimeoutMs));

    // Presets leave at once.
    addPresetThroughDialog(page.get(), "5", "Door");
    EXPECT_EQ(QStringList({"5 Door"}), presetRows(page.get()));
    QIfPtr<IfVideoChannel> channel = queryCoreObject<IfVideoChannel>(m_core.app(), "video.live.0.ovra.001.0");
    // The channel's preset map is keyed by number; the add went out without Apply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->presets().value(5) == "Door"; }, kTimeoutMs));
    // "abc" sends nothing.
    {
        BoxAnswerer boxes({QMessageBox::Ok});
        // The refused add leaves the channel untouched, as the single preset checked below shows.
        addPresetThroughDialog(page.get(), "abc", "Gate");
        EXPECT_EQ(1, boxes.boxes.size());
    }

    // A page opened again reads the camera again.
    page.reset();
    page = openPage(host, kCameraPage);
    EXPECT_EQ(150, page->findChild<QSlider*>("panSlider")->value());
    EXPECT_EQ("1.5", page->findChild<QLineEdit*>("panEdit")->text());
    EXPECT_EQ("MJPEG", page->findChild<QComboBox*>("codecBox")->currentText());
    EXPECT_EQ(QStringList({"5 Door"}), presetRows(page.get()));
    EXPECT_EQ(1, channel->presets().size());

    // Renaming in edit mode, then removing.
    auto* table = page->findChild<QTableWidget*>("presetsWidget");
    {
        ModalDriver<QSetPresetNameDialog> driver([](QSetPresetNameDialog* dialog) {
            EXPECT_TRUE(dialog->findChild<QLineEdit*>("presetEdit")->isReadOnly());
            dialog->findChild<QLineEdit*>("nameEdit")->setText("Back door");
            dialog->accept();
        });
        // Row 0 is the only preset; the rename is sent without Apply.
        emit table->cellDoubleClicked(0, 0);
        EXPECT_EQ(1, driver.seen);
    }
    EXPECT_EQ(QStringList({"5 Back door"}), presetRows(page.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->presets().value(5) == "Back door"; }, kTimeoutMs));
    // Remove acts on the current row, so one is set first.
    table->setCurrentCell(0, 0);
    page->findChild<QToolButton*>("removePresetButton")->click();
    EXPECT_TRUE(presetRows(page.get()).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->presets().isEmpty(); }, kTimeoutMs));
}

TEST_F(OvraPages, ValuesThePageCannotShowAreNotTurnedIntoOthers)
{
    connectProfile(1);
    ASSERT_TRUE(waitAttached("video.live.0.ovra.001.0"));
    QIfPtr<IfVideoChannel> channel = queryCoreObject<IfVideoChannel>(m_core.app(), "video.live.0.ovra.001.0");
    // Reads the camera's info straight from core, bypassing the page; a timeout is reported and
    // the lambda goes on.
    auto cameraInfo = [&] {
        QIfPtr<IfGetCameraInfo> get = makeCoreMessage<IfGetCameraInfo>(m_core.app(), "GetCameraInfo");
        channel->send(get.get());
        EXPECT_TRUE(QCmdDialog::waitCmd(get.get(), kTimeoutMs));
        return cmdResponse(get.get())->info;
    };
    QIfPtr<IfSetCameraInfo> set = makeCoreMessage<IfSetCameraInfo>(m_core.app(), "SetCameraInfo");
    QOvraCameraInfo info = cameraInfo();
    // Codec 5 is set behind the page's back, as a value its box does not list.
    info.codec = 5;
    // A rate the box has no entry for.
    info.frameRate1 = 9;
    cmdRequest(set.get())->info = info;
    channel->send(set.get());
    ASSERT_TRUE(QCmdDialog::waitCmd(set.get(), kTimeoutMs));

    TestPageHost host;
    std::unique_ptr<QWidget> page = openPage(host, kCameraPage);
    auto* codec = page->findChild<QComboBox*>("codecBox");
    // The box falls back to an entry, yet Apply below must keep 5 because the operator did not
    // choose a codec.
    EXPECT_EQ("MPEG4", codec->currentText());
    page->findChild<QSpinBox*>("keyQualityBox")->setValue(42);
    host.pressApply();
    EXPECT_EQ(5, cameraInfo().codec);
    EXPECT_EQ(42, cameraInfo().keyQuality);
    // The box kept its entry instead of going blank, so no -1 went out.
    EXPECT_EQ("UNLIMITED", page->findChild<QComboBox*>("frameRate1Box")->currentText());
    EXPECT_EQ(0, cameraInfo().frameRate1);

    // Once the operator picks a codec, that one is written.
    codec->setCurrentIndex(0);
    emit codec->activated(0);
    host.pressApply();
    EXPECT_EQ(1, cameraInfo().codec);
}
