/*
 * Drives any number of combo boxes from one action through its signals. Each box made by
 * createWidget connects to actionEnabled, selectedObjectChanged and contentChanged, so layout
 * manager changes and the window's current view reach every box at once. A box's choice goes the
 * other way, straight to the window state's view. The window is looked up again on each use,
 * except for the view subscription made in the constructor.
 */
#include "QGridLayoutGroupAction.h"

#include "GridLayoutManagerInterface.h"
#include "IconManagerInterface.h"
#include "ItemXml.h"
#include "KovInterface.h"
#include "QGridLayoutManager.h"
#include "QWindowState.h"
#include "QXmlComboBox.h"
#include "ShownText.h"
#include "WindowManagerInterface.h"

QGridLayoutGroupAction::QGridLayoutGroupAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                               QObject* parent)
    : QWidgetAction(parent)
    , m_kov(kov)
    , m_context(params)
    , m_groupId(id)
    , m_defaultView(id)
{
    // These calls run before any box exists, so the emitted signals reach no one yet; createWidget
    // repeats both calls for each new box.
    setupComboBox();
    updateLayoutEnabled();
    if (IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr)
        setIcon(icons->icon(QStringLiteral("folder"), 0));
    if (GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr)
        setText(ShownText::cut(layouts->elementText(m_groupId)));
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    const QString window = windowName();
    // The view subscription is made once, to the window resolved now; without a window name no box
    // follows the current view.
    if (windows && !window.isEmpty())
        if (QWindowState* state = windows->windowState(window))
            connect(state, &QWindowState::currentViewChanged, this, &QGridLayoutGroupAction::setCurrentObject);
    if (QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr)
        connect(layouts, &QGridLayoutManager::layoutChanged, this, &QGridLayoutGroupAction::setupComboBox);
    connect(this, &QAction::triggered, this, &QGridLayoutGroupAction::selectDefault);
}

QString QGridLayoutGroupAction::windowName() const
{
    const QString window = m_context.window();
    if (!window.isEmpty())
        return window;
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    // With no context window this is resolved on every call, so it follows whichever window is
    // current at that moment.
    return windows ? windows->current() : QString();
}

WindowStateInterface* QGridLayoutGroupAction::windowState() const
{
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    const QString window = windowName();
    return windows && !window.isEmpty() ? windows->windowStateInterface(window) : nullptr;
}

void QGridLayoutGroupAction::setupComboBox()
{
    QDomElement group;
    if (GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr)
        group = findXmlItem(layouts->layouts(), m_groupId, true);
    emit contentChanged(group, true);
}

void QGridLayoutGroupAction::setCurrentObject(QString object)
{
    emit selectedObjectChanged(object);
}

void QGridLayoutGroupAction::selectDefault()
{
    if (WindowStateInterface* state = windowState())
        state->setView(m_defaultView);
}

void QGridLayoutGroupAction::updateLayoutEnabled()
{
    setEnabled(true);
    emit actionEnabled(true);
}

QWidget* QGridLayoutGroupAction::createWidget(QWidget* parent)
{
    auto* box = new QXmlComboBox(nullptr, m_kov ? m_kov->iconManager() : nullptr);
    box->setParent(parent);
    connect(box, &QXmlComboBox::currentItemChanged, this, [this](const QString& object) {
        // Folders have no object: choosing one changes nothing.
        if (object.isEmpty())
            return;
        if (WindowStateInterface* state = windowState())
            state->setView(object);
    });
    connect(this, &QGridLayoutGroupAction::actionEnabled, box, &QWidget::setEnabled);
    connect(this, &QGridLayoutGroupAction::selectedObjectChanged, box, &QXmlComboBox::setSelectedObject);
    // The cast picks the setContent overload that takes an element and a bool.
    connect(this, &QGridLayoutGroupAction::contentChanged, box,
            static_cast<bool (QXmlComboBox::*)(QDomElement, bool)>(&QXmlComboBox::setContent));
    setupComboBox();
    updateLayoutEnabled();
    return box;
}
