#include "HostedControlTest.h"

#include "KOVViewerControl.h"
#include "QKov.h"
#include "QMainApplicationView.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

void HostedControlTest::SetUp()
{
    ASSERT_TRUE(m_home.prepare());
    m_host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_host->setGeometry(0, 0, 1280, 800);
    auto* layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, m_hostLine, 0, m_hostLine);
    m_control = new KOVViewerControl(m_host.get());
    layout->addWidget(m_control);
    m_host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    m_kov = m_control->app();
    ASSERT_NE(m_kov->app(), nullptr);
    m_frame = m_control->findChild<QMainApplicationView*>("MainApplicationWindow");
    ASSERT_NE(m_frame, nullptr);
}

void HostedControlTest::TearDown()
{
    m_host.reset();
}
