/*
 * Builds a menu of up to three exclusive choice groups for one item: the window to control, the
 * stream choice and the archive player. Which groups appear depends on the flags of the item's
 * view type. The item's values become the own layer of a QContextData, and each triggered action
 * writes its data into that layer through setWindow, setArchiveMode or setArchiveNumber. The
 * caller reads the result back with contextValues.
 */
#include "QItemContextMenu.h"

#include "ArchiveInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "QViewManager.h"
#include "ShownText.h"
#include "ViewFactoryFlags.h"
#include "WindowManagerInterface.h"

#include <QActionGroup>
#include <QCoreApplication>

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("QItemContextMenu", source);
}

} // namespace

QItemContextMenu::QItemContextMenu(const QVariantHash& values, KovInterface* kov, const QString& viewName,
                                   QWidget* parent)
    : QMenu(parent)
    , m_windowGroup(new QActionGroup(this))
    , m_modeGroup(new QActionGroup(this))
    , m_numberGroup(new QActionGroup(this))
{
    // The values become the own layer and the defaults stay empty, so the getters see only the
    // item's own choices.
    m_context.setValues(values);
    setTitle(text("Advanced properties"));

    ViewManagerInterface* views = kov ? kov->views() : nullptr;
    if (!views)
        return;
    if (views->hasFlags(viewName, ViewBoundToWindow))
        addWindowChoice(kov);
    if (views->hasFlags(viewName, ViewStreamChoice))
        addStreamChoice();
    if (views->hasFlags(viewName, ViewArchivePlayer))
        addPlayerChoice(kov);
}

QVariantHash QItemContextMenu::contextValues() const
{
    return m_context.values();
}

void QItemContextMenu::addWindowChoice(KovInterface* kov)
{
    IconManagerInterface* icons = kov->iconManager();
    // This action carries no data; its empty string reaches setWindow and removes the own window.
    QAction* own = addAction(icons ? icons->icon(QStringLiteral("window"), 0) : QIcon(), text("Control this window"));
    m_windowGroup->addAction(own);

    const QString current = m_context.window();
    // Index 0 is "Control this window", so window i of the list sits at i+1. A stored window that
    // is not in the list leaves -1, and then no action is checked.
    int checked = current.isEmpty() ? 0 : -1;
    if (WindowManagerInterface* windows = kov->windowManager()) {
        const QStringList names = windows->windows();
        for (int i = 0; i < names.size(); ++i) {
            QAction* action = addAction(ShownText::cut(windows->title(names.at(i))));
            action->setData(names.at(i));
            m_windowGroup->addAction(action);
            if (names.at(i) == current)
                checked = i + 1;
        }
    }
    checkAction(m_windowGroup, checked);
    connect(m_windowGroup, SIGNAL(triggered(QAction*)), this, SLOT(setWindow(QAction*)));
    addSeparator();
}

void QItemContextMenu::addStreamChoice()
{
    const char* const texts[] = {QT_TRANSLATE_NOOP("QItemContextMenu", "Show default stream"),
                                 QT_TRANSLATE_NOOP("QItemContextMenu", "Always show live stream"),
                                 QT_TRANSLATE_NOOP("QItemContextMenu", "Always show archive stream")};
    for (int i = 0; i < 3; ++i) {
        QAction* action = addAction(text(texts[i]));
        // Data -1, 0 and 1: unset, live and archive, as "archmode" stores them; -1 removes the own
        // value.
        action->setData(i - 1);
        m_modeGroup->addAction(action);
    }
    // An unset mode (-1) checks the first action, "Show default stream".
    checkAction(m_modeGroup, m_context.archiveMode() + 1);
    connect(m_modeGroup, SIGNAL(triggered(QAction*)), this, SLOT(setArchiveMode(QAction*)));
    addSeparator();
}

void QItemContextMenu::addPlayerChoice(KovInterface* kov)
{
    QAction* byDefault = addAction(text("Use default archive player"));
    byDefault->setData(-1);
    m_numberGroup->addAction(byDefault);
    // Without an archive there are no players to offer, only the default.
    ArchiveInterface* archive = kov->archiveInterface();
    const int players = archive ? archive->playerCount() : 0;
    for (int i = 1; i <= players; ++i) {
        QAction* action = addAction(text("Archive player %1").arg(i));
        // Player i is shown 1-based but stored 0-based; the default action's -1 is at index 0,
        // hence the +1 in the check below.
        action->setData(i - 1);
        m_numberGroup->addAction(action);
    }
    checkAction(m_numberGroup, m_context.archiveNumber() + 1);
    connect(m_numberGroup, SIGNAL(triggered(QAction*)), this, SLOT(setArchiveNumber(QAction*)));
}

void QItemContextMenu::checkAction(QActionGroup* group, int index)
{
    const QList<QAction*> actions = group->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // A QActionGroup is exclusive by default, so once the actions are checkable, triggering
        // one unchecks the rest.
        actions.at(i)->setCheckable(true);
        actions.at(i)->setChecked(i == index);
    }
}

void QItemContextMenu::setWindow(QAction* action)
{
    m_context.setWindow(action->data().toString());
}

void QItemContextMenu::setArchiveMode(QAction* action)
{
    m_context.setArchiveMode(action->data().toInt());
}

void QItemContextMenu::setArchiveNumber(QAction* action)
{
    m_context.setArchiveNumber(action->data().toInt());
}
