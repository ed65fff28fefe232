#include "KOVViewerControl.h"

#include "LoopGuard.h"
#include "QKov.h"
#include "QMainApplicationView.h"
#include "RetiredViews.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>

KOVViewerControl::KOVViewerControl(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
    , m_root(new QKov(QCoreApplication::instance()))
{
    m_mainView = new QMainApplicationView(this, m_root, 0, QStringLiteral("window1"));
    m_mainView->setGeometry(rect());
}

KOVViewerControl::~KOVViewerControl()
{
    // The window goes first: disconnecting would make it show the closing
    // screen, a new widget inside a host that may already be tearing down
    // its window (Qt has unlinked that window's focus chain by then). Its
    // views write what they hold into the profile's settings as they go,
    // which are still bound; the immediate disconnection then saves the
    // layouts to this machine's files and releases the settings.
    delete m_mainView;
    m_mainView = nullptr;
    m_root->connection()->disconnectImmediately();
    delete m_root;
}

bool KOVViewerControl::event(QEvent* event)
{
    // Deleted later by its container, perhaps from inside one of its own
    // loops: it goes once they have returned.
    if (RetiredViews::holdDeferredDelete(this, event, true))
        return true;
    return QWidget::event(event);
}

void KOVViewerControl::closeEvent(QCloseEvent* event)
{
    // Each loop returns as soon as the stack unwinds to it, and its code
    // touches nothing more. A drag's icon window, left open, would keep the
    // container's application from ending with its last window.
    LoopGuard::endAll();
    LoopGuard::endWithin(this);
    QWidget::closeEvent(event);
}

void KOVViewerControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_mainView->setGeometry(rect());
}

QKov* KOVViewerControl::app()
{
    return m_root;
}
