/*
 * Builds the shortcut configuration page: a tab widget with four editors, one per input context,
 * and the list of used keys. Each editor gets its context before init, so each fills its tree
 * once, for the right context.
 */
#include "QActionShortcutConfigView.h"

#include "QActionShortcutConfigSubView.h"
#include "QActionShortcutUsedView.h"

#include <QTabWidget>
#include <QVBoxLayout>

QActionShortcutConfigView::QActionShortcutConfigView(KovInterface* kov, const QString& viewName,
                                                     LocalSettingsInterface* local, GlobalSettingsInterface* global,
                                                     const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
    , m_tabs(new QTabWidget(this))
    , m_global(new QActionShortcutConfigSubView(m_tabs))
    , m_view(new QActionShortcutConfigSubView(m_tabs))
    , m_ptz(new QActionShortcutConfigSubView(m_tabs))
    , m_zoom(new QActionShortcutConfigSubView(m_tabs))
    , m_used(new QActionShortcutUsedView(m_tabs))
{
    setWindowTitle(tr("Shortcuts"));
    m_tabs->addTab(m_global, tr("Global shortcuts"));
    m_tabs->addTab(m_view, tr("View mode"));
    m_tabs->addTab(m_ptz, tr("PTZ mode"));
    m_tabs->addTab(m_zoom, tr("Zoom mode"));
    m_tabs->addTab(m_used, tr("Used shortcut list"));
    m_tabs->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    // The context goes first: an editor fills its tree once it has both.
    const struct
    {
        QActionShortcutConfigSubView* editor;
        InputContext context;
    } editors[] = {{m_global, InputContextDefault},
                   {m_view, InputContextView},
                   {m_ptz, InputContextPtz},
                   {m_zoom, InputContextZoom}};
    // Reversed, init would fill the tree for the default context and setContext would fill it
    // again.
    for (const auto& row : editors) {
        row.editor->setContext(row.context);
        row.editor->init(kov);
    }
    // The used view fills itself when its context combo gets its first entry during init.
    m_used->init(kov);
}

QActionShortcutConfigView::~QActionShortcutConfigView() = default;
