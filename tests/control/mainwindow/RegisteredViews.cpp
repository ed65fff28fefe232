/*
 * Fills a view manager with every row of the control's registration table, looks up a row's flags
 * by type, and sets up a root with that manager, a window manager holding two titled windows, and
 * an archive of three players. registerAllViews needs views.init() first, because registration
 * refuses categories that do not exist.
 */
#include "RegisteredViews.h"

#include "KovRegistrations.h"
#include "QViewFactory.h"
#include "QViewWidget.h"

#include <QCoreApplication>

#include <cstring>

void registerAllViews(QViewManager* views, KovInterface* kov)
{
    for (const ViewRegistration& row : viewRegistrations()) {
        // A row without makeFactory gets a plain QViewWidget factory that carries the row's flags.
        ViewFactoryInterface* factory =
            row.makeFactory ? row.makeFactory(kov, row.flags) : new QViewFactory<QViewWidget>(kov, row.flags);
        // Translated rows go through QCoreApplication::translate with the context "QKov"; other
        // rows are taken as UTF-8.
        const QString text = row.translated ? QCoreApplication::translate("QKov", row.text) : QString::fromUtf8(row.text);
        // ViewManagerTest shows that a refused registration leaves the factory with the caller, so
        // it is deleted here.
        if (!views->registerView(QString::fromLatin1(row.type), QString::fromLatin1(row.category), text,
                                 QString::fromLatin1(row.icon), factory))
            delete factory;
    }
}

int registeredFlags(const char* type)
{
    // A linear scan with strcmp; the first row with the same type wins.
    for (const ViewRegistration& row : viewRegistrations()) {
        if (std::strcmp(row.type, type) == 0)
            return row.flags;
    }
    return -1;
}

void RegisteredViewsTest::SetUp()
{
    views.init();
    // The parts are set before registering, because each factory is made with kov.
    kov.parts.views = &views;
    kov.parts.windowManager = &windows;
    kov.parts.archiveInterface = &archive;
    registerAllViews(&views, &kov);
    // The window titles are "title" properties on the objects that are passed to addWindow.
    first.setProperty("title", "Left monitor");
    second.setProperty("title", "Right monitor");
    windows.addWindow("window1", {}, &first);
    windows.addWindow("window2", {}, &second);
}
