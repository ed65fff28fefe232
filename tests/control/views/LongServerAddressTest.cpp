// A recording server whose address in core's stored list is several screens
// wide (a damaged file, the server unreachable): at 1280 x 800 the application
// settings keep their left column narrow and the server page shows every
// column, and the device lists there and in the toolbox stay on the screen.
#include "HostedControlTest.h"

#include "QAdminManager.h"
#include "QConfigurationView.h"
#include "QConnectionManager.h"
#include "QKov.h"
#include "QMainApplicationView.h"
#include "QMainViewWidget.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "TestPixels.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Some five times the screen's width. Widths stop at 40 characters whatever
// the length; a far longer address only costs its copies on the way through
// core, and on a loaded machine they outlast the server page's quiet wait
// for its list.
constexpr int LongAddressLength = 1000;
const QString LongAddressServerPage = QStringLiteral("OvraManagerConfig.object.OvraConnectionManager.kov");
// Beside the texts of at most 40 average characters: icons, indentation,
// frames and the column's margins.
constexpr int LongAddressColumnRoom = 100;

class LongServerAddress : public HostedControlTest
{
protected:
    void SetUp() override
    {
        HostedControlTest::SetUp();
        if (HasFatalFailure())
            return;
        // A second server after the simulated one, on a port nobody serves.
        QSettings list(m_home.path() + "/KOV/core/global/default/OvraConnectionManager.ini", QSettings::IniFormat);
        list.setValue("OvraConnectionManager/servers", 2);
        list.beginGroup("OvraConnectionManager.server1");
        list.setValue("address", QString(LongAddressLength, 'w'));
        list.setValue("port", 1);
        list.setValue("login", "op");
        list.setValue("password", "pw");
    }

    // Connected, as administrator, on the application settings.
    QConfigurationView* openSettings()
    {
        if (!m_kov->connection()->connect(QString(), "Here", QString(), 0, "op", "pw"))
            return nullptr;
        if (!QTest::qWaitFor([this] { return m_kov->connection()->isConnected(); }, 20000))
            return nullptr;
        if (!m_kov->admin()->logIn(QString()))
            return nullptr;
        auto* main = qobject_cast<QMainViewWidget*>(m_frame->hostedView());
        for (int tab = 0; main && tab < main->pages()->count(); ++tab) {
            if (auto* config = qobject_cast<QConfigurationView*>(main->pages()->widget(tab))) {
                main->setCurrentTab(tab);
                return QTest::qWaitFor([config] { return config->isVisible(); }, 5000) ? config : nullptr;
            }
        }
        return nullptr;
    }

    // The list's popup lies on the screen, and its column no wider than the
    // list, so that a longer text ends in "…".
    static void expectThePopupOnTheScreen(QXmlComboBox* box, const char* what)
    {
        box->showPopup();
        QWidget* popup = box->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 5000)) << what;
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(popup->frameGeometry())) << what;
        EXPECT_LE(box->view()->horizontalScrollBar()->maximum(), 0) << what;
        saveTestImageOnFailure(box->screen()->grabWindow(0).toImage(), what);
        box->hidePopup();
    }
};

TEST_F(LongServerAddress, TheLeftColumnStaysNarrowAndThePasswordsShow)
{
    QConfigurationView* config = openSettings();
    ASSERT_NE(config, nullptr);
    auto* devices = config->findChild<QXmlComboBox*>("devicesComboBox");
    auto* tree = config->findChild<QXmlTreeWidget*>("configTreeWidget");
    auto* area = config->findChild<QScrollArea*>("configurationWidget");
    ASSERT_TRUE(devices && tree && area);
    // The server is listed by its address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices->objectAt(3) == "ovra.002"; }, 10000));
    devices->setSelectedObject("kov");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->setCurrentObject(LongAddressServerPage); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return area->widget() && area->widget()->findChildren<QLineEdit*>("password").size() == 2; }, 10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    const int cap = 40 * devices->fontMetrics().averageCharWidth() + LongAddressColumnRoom;
    EXPECT_LE(devices->width(), cap);
    EXPECT_LE(tree->geometry().right(), cap);
    QList<QWidget*> passwords{area->widget()->findChild<QLabel*>("label_5")};
    for (QLineEdit* field : area->widget()->findChildren<QLineEdit*>("password"))
        passwords << field;
    for (QWidget* field : passwords) {
        ASSERT_NE(field, nullptr);
        const QRect at(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
        EXPECT_TRUE(area->viewport()->rect().contains(at))
            << "at " << at.x() << " to " << at.right() << " of " << area->viewport()->width();
    }
    saveTestImageOnFailure(m_host->grab().toImage(), "settings");
    expectThePopupOnTheScreen(devices, "settings-devices");

    QWidget* toolbox = m_kov->toolboxWindow();
    ASSERT_NE(toolbox, nullptr);
    toolbox->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbox));
    toolbox->findChild<QTabWidget*>("tabWidget")->setCurrentWidget(toolbox->findChild<QWidget*>("devicesTab"));
    auto* box = toolbox->findChild<QXmlComboBox*>("devicesBox");
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible(); }, 5000));
    EXPECT_LE(toolbox->frameGeometry().width(), box->screen()->availableGeometry().width());
    expectThePopupOnTheScreen(box, "toolbox-devices");
}

} // namespace
