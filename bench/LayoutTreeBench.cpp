// The layout tree view with 500 layouts in 50 groups: the time from a tree
// selection to the bound window's currentViewChanged, and the refresh after a
// rename (collect the expanded items, reload, apply), beside filling a bare
// QTreeWidget from the same layout tree, in turns. Goal: the refresh within
// 3x of the bare fill and under 50 ms.
#include "ApplicationFolder.h"
#include "LocalSettingsFile.h"
#include "QAdminManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutManagerView.h"
#include "QIconManager.h"
#include "QSettingsManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QXmlTreeWidget.h"
#include "TestKov.h"

#include <QApplication>
#include <QDomElement>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

// 50 groups of 10 give 500 layouts. Rounds must stay below Groups for each round to pick a
// different group.
constexpr int Groups = 50;
constexpr int PerGroup = 10;
constexpr int Rounds = 20;

// Depth-first, one tree item per child element. The text attribute becomes the label, and the
// object attribute is stored under Qt::UserRole.
void addItems(const QDomElement& element, QTreeWidgetItem* parent)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, child.attribute(QStringLiteral("text")));
        item->setData(0, Qt::UserRole, child.attribute(QStringLiteral("object")));
        addItems(child, item);
    }
}

// The same tree into a plain tree widget: texts and ids, all expanded.
qint64 bareFill(QTreeWidget& tree, const QDomElement& root)
{
    QElapsedTimer timer;
    timer.start();
    tree.clear();
    auto* top = new QTreeWidgetItem(&tree);
    top->setText(0, root.attribute(QStringLiteral("text")));
    addItems(root, top);
    tree.expandAll();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    setApplicationFolder(dir.path());
    setLocalSettingsFile(dir.path());
    QSettingsManager settings;
    settings.setSettingsPath(dir.path());
    // Connected before any layout is added, so the layouts below belong to the "site" profile.
    settings.connectServer(QStringLiteral("site"));
    TestKov kov;
    kov.parts.settingsManager = &settings;
    kov.parts.settings = &settings;
    QAdminManager admin;
    // Each manager is initialised with kov before it is registered in kov.parts.
    admin.init(&kov);
    kov.parts.admin = &admin;
    kov.parts.adminManager = &admin;
    // Icons come through the icon manager, as in the control.
    QIconManager icons;
    icons.init(&kov);
    kov.parts.icons = &icons;
    kov.parts.iconManager = &icons;
    auto manager = std::make_unique<QGridLayoutManager>(&kov, nullptr);
    kov.parts.layouts = manager.get();
    kov.parts.gridLayoutManager = manager.get();
    // Runs after the settings, admin and icon managers are wired into kov.parts.
    manager->initialize();
    // Built after the layout manager. The view's context names "window1", and the same name is
    // looked up through this manager below.
    QWindowManager windows(&kov, nullptr);
    kov.parts.windows = &windows;
    kov.parts.windowManager = &windows;

    for (int g = 0; g < Groups; ++g) {
        const QString group = manager->addGroup(QStringLiteral("g%1").arg(g), QStringLiteral("Group %1").arg(g), QString());
        for (int l = 0; l < PerGroup; ++l)
            manager->addLayout(QStringLiteral("l%1x%2").arg(g).arg(l), QStringLiteral("layout.grid2x2c4"),
                               QStringLiteral("Layout %1").arg(l), 10, group);
    }

    // The context entry binds the view to window1, so a tree selection should change that window's
    // current view.
    QGridLayoutManagerView view(&kov, QStringLiteral("GridLayoutManager"), nullptr, nullptr,
                                {{QStringLiteral("window"), QStringLiteral("window1")}}, nullptr);
    view.resize(400, 800);
    // Shown on the offscreen platform before any round, so first-show costs stay out of the
    // timings.
    view.show();
    QWindowState* window = windows.windowState(QStringLiteral("window1"));
    QElapsedTimer selection;
    qint64 selectBest = -1;
    // Measures from selection.start() just before setCurrentObject to the signal, whenever it
    // arrives, and keeps the fastest. If the signal never comes, selectBest stays -1 and main
    // exits with 1.
    QObject::connect(window, &QWindowState::currentViewChanged, [&](const QString&) {
        const qint64 took = selection.nsecsElapsed();
        if (selectBest < 0 || took < selectBest)
            selectBest = took;
    });

    QTreeWidget bare;
    qint64 refreshBest = -1;
    qint64 bareBest = -1;
    for (int round = 0; round < Rounds; ++round) {
        // Group (round * 7) % 50 and layout round % 10. Round 3 gives "layout.l21x3". Since 7 and
        // 50 share no factor, the 20 rounds pick 20 different groups.
        const QString layout = QStringLiteral("layout.l%1x%2").arg((round * 7) % Groups).arg(round % PerGroup);
        selection.start();
        view.tree()->setCurrentObject(layout);

        // A rename writes the tree and signals layoutChanged; the view's
        // refresh for it is timed alone.
        manager->setElementText(layout, QStringLiteral("Renamed %1").arg(round));
        QElapsedTimer timer;
        timer.start();
        // Only the view's refresh for the renamed layout falls inside this timer.
        view.refresh(layout, GridLayoutManagerInterface::TextChanged);
        const qint64 refresh = timer.nsecsElapsed();
        // Fills from the manager's tree after the rename, so both sides show the same content.
        const qint64 fill = bareFill(bare, manager->layouts());
        if (refreshBest < 0 || refresh < refreshBest)
            refreshBest = refresh;
        if (bareBest < 0 || fill < bareBest)
            bareBest = fill;
        // Handles this round's pending events before the next selection starts its timer.
        app.processEvents();
    }
    if (selectBest < 0) {
        std::fprintf(stderr, "the window never followed the tree\n");
        return 1;
    }
    const double refreshMs = refreshBest / 1e6;
    const double bareMs = bareBest / 1e6;
    std::printf("layouts: %d in %d groups\n", Groups * PerGroup, Groups);
    std::printf("selection to currentViewChanged: %.3f ms (best of %d)\n", selectBest / 1e6, Rounds);
    std::printf("refresh after a rename: %.1f ms (best of %d)\n", refreshMs, Rounds);
    std::printf("bare QTreeWidget fill: %.1f ms (best of %d)\n", bareMs, Rounds);
    // The goal is a refresh at most 3x the bare fill and under 50 ms.
    std::printf("ratio: %.2f (goal <= 3.0), under 50 ms: %s\n", refreshMs / bareMs, refreshMs < 50 ? "yes" : "no");
    return 0;
}
