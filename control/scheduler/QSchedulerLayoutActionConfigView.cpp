/*
 * Dialog for the show-layout action. The constructor fills the monitor chooser from the window
 * manager and the layout chooser from the layout tree, then sizes the form to fit them. Load only
 * selects the stored ids among those entries, and save sends the ids of the current entries.
 */
#include "QSchedulerLayoutActionConfigView.h"

#include "GridLayoutManagerInterface.h"
#include "IfSchedulerGuiCommands.h"
#include "KovInterface.h"
#include "QXmlComboBox.h"
#include "WindowManagerInterface.h"

#include <QDomDocument>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The base size: the width is a minimum the form may grow past, and the height is kept fixed.
const int LayoutActionFormWidth = 225;
const int LayoutActionFormHeight = 133;

} // namespace

QSchedulerLayoutActionConfigView::QSchedulerLayoutActionConfigView(KovInterface* kov, const QString& viewName,
                                                                   LocalSettingsInterface* local,
                                                                   GlobalSettingsInterface* global,
                                                                   const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerLayoutActionConfigView"));
    setWindowTitle(text("Show layout"));
    QVBoxLayout* layout = makeFormLayout();
    m_form.monitorBox = makeChooser("monitorBox");
    m_form.layoutBox = makeChooser("layoutBox");
    layout->addLayout(makeRow("Monitor:", "label_2", m_form.monitorBox));
    layout->addLayout(makeRow("Layout:", "label", m_form.layoutBox));
    addButtonRow(layout, &QSchedulerLayoutActionConfigView::configureAction);

    // The monitors hang under a root item without text.
    QDomDocument document;
    // The element belongs to a local document, and setContent is told to show it as the root item.
    QDomElement monitors = document.createElement(QStringLiteral("item"));
    // Without a window manager, the monitor chooser holds only the empty root.
    if (WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr)
        windows->fillItems(monitors);
    m_form.monitorBox->setContent(monitors, true);
    if (GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr)
        m_form.layoutBox->setContent(layouts->layouts(), true);

    // Layouts are named after their grid type at first ("3x3 grid, 9
    // cameras"), wider than the form: the form grows until every window and
    // layout shows whole, a name of a few hundred characters up to half the
    // screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The cap is half the primary screen's available width, for example 960 on a 1920-pixel
    // screen, or 640 when there is no primary screen.
    const int widest = screen ? screen->availableGeometry().width() / 2 : 640;
    for (QXmlComboBox* box : {m_form.monitorBox, m_form.layoutBox})
        box->setMinimumWidth(std::min(box->wholeEntriesWidth(), widest));
    // The width is the larger of 225 and the size hint, which now includes the choosers' minimum
    // widths; the height stays at 133.
    setFixedSize(std::max(LayoutActionFormWidth, minimumSizeHint().width()), LayoutActionFormHeight);
}

QSchedulerLayoutActionConfigView::~QSchedulerLayoutActionConfigView() = default;

void QSchedulerLayoutActionConfigView::loadConfig()
{
    loadItem<IfGetLayoutAction>(
        "GetLayoutAction",
        [this](QGetLayoutActionReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetLayoutActionRes& response) {
            // Load does not refill the choosers; it only selects the stored ids among the entries
            // filled at construction.
            m_form.monitorBox->setSelectedObject(response.monitor);
            m_form.layoutBox->setSelectedObject(response.layout);
        });
}

void QSchedulerLayoutActionConfigView::configureAction()
{
    saveItem<IfSetLayoutAction>("SetLayoutAction", [this](QSetLayoutActionReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        // The ids of the entries currently chosen are what gets saved.
        request.monitor = m_form.monitorBox->currentObject();
        request.layout = m_form.layoutBox->currentObject();
    });
}
