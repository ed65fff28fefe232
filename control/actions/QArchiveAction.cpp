/*
 * Binds one archive transport command to an archive player. The command table maps each parameter
 * string to its text, the player state it leads to and the player method that runs it. The
 * constructor picks the entry, then either follows the player named by its own context or takes
 * the current window's context and tracks window changes. Following connects the player's
 * stateChanged to resetIcon, which shows icon 1 when the player's state equals the command's state
 * and 2 otherwise. Triggering looks the command up again and calls its method on the resolved
 * player.
 */
#include "QArchiveAction.h"

#include "ArchiveInterface.h"
#include "ArchivePlayerInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "QWindowManager.h"
#include "WindowManagerInterface.h"
#include "WindowStateInterface.h"

namespace {

struct Command
{
    const char* param;
    const char* text;
    int number;
    // Player member function called through ->* when the command is performed.
    bool (ArchivePlayerInterface::*run)();
};

const Command kCommands[] = {
    {"stop", QT_TRANSLATE_NOOP("QArchiveAction", "Stop"), Stopped, &ArchivePlayerInterface::stop},
    {"play_back", QT_TRANSLATE_NOOP("QArchiveAction", "Play Back"), PlayBack, &ArchivePlayerInterface::playBack},
    {"play", QT_TRANSLATE_NOOP("QArchiveAction", "Play X1"), PlayX1, &ArchivePlayerInterface::playX1},
    {"play_x2", QT_TRANSLATE_NOOP("QArchiveAction", "Play X2"), PlayX2, &ArchivePlayerInterface::playX2},
    {"play_max", QT_TRANSLATE_NOOP("QArchiveAction", "Play Max"), PlayMax, &ArchivePlayerInterface::playMax},
    {"step_back", QT_TRANSLATE_NOOP("QArchiveAction", "Step Back"), StepBack, &ArchivePlayerInterface::stepBack},
    {"step_forward", QT_TRANSLATE_NOOP("QArchiveAction", "Step Forward"), StepForw,
     &ArchivePlayerInterface::stepForw},
};

// Linear search of the table; null when no entry carries the number.
const Command* commandOf(int number)
{
    for (const Command& c : kCommands)
        if (c.number == number)
            return &c;
    return nullptr;
}

} // namespace

QArchiveAction::QArchiveAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_context(params)
    , m_param(param)
{
    // With the distinct parameter strings in the table, at most one entry matches.
    for (const Command& c : kCommands) {
        if (param == QLatin1String(c.param)) {
            m_command = c.number;
            setText(tr(c.text));
        }
    }
    if (m_command < 0)
        setEnabled(false);
    if (IconManagerInterface* icons = kov ? kov->iconManager() : nullptr)
        setIcon(icons->icon(param, 0));
    connect(this, &QAction::triggered, this, &QArchiveAction::performAction);

    // A context that already names a live player is fixed: the action never follows window
    // changes.
    const int number = m_context.archiveNumber();
    if (number != -1 && playerObject(number)) {
        follow(number);
        return;
    }
    WindowManagerInterface* windows = kov ? kov->windowManager() : nullptr;
    if (windows)
        changeCurrentContext(windows->current());
    if (QWindowManager* manager = kov ? kov->windows() : nullptr)
        connect(manager, &QWindowManager::currentWindowChanged, this, &QArchiveAction::changeCurrentContext);
}

void QArchiveAction::performAction()
{
    const Command* command = commandOf(m_command);
    if (!command)
        return;
    // When the context still names no archive, the current window is asked again at the moment of
    // the trigger.
    int number = m_context.archiveNumber();
    if (number == -1) {
        WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
        if (windows)
            number = windowContext(windows->current()).archiveNumber();
    }
    if (ArchivePlayerInterface* target = player(number))
        (target->*command->run)();
}

void QArchiveAction::resetIcon()
{
    ArchivePlayerInterface* target = player(m_context.archiveNumber());
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    if (!target || !icons)
        return;
    // Example: a "play" action whose player reports the PlayX1 state gets icon state 1; any other
    // state gives 2.
    setIcon(icons->icon(m_param, target->state() == m_command ? 1 : 2));
}

void QArchiveAction::changeCurrentContext(const QString& currWin)
{
    const QContextData window = windowContext(currWin);
    // The same archive number, including -1 on both sides, keeps the current connection and
    // context.
    if (window.archiveNumber() == m_context.archiveNumber())
        return;
    // Disconnect from the old player first, so that resetIcon is not driven by two players.
    unfollow(m_context.archiveNumber());
    m_context.setDefaults(window.defaults());
    m_context.setValues(window.values());
    follow(m_context.archiveNumber());
}

ArchivePlayerInterface* QArchiveAction::player(int number) const
{
    ArchiveInterface* archive = m_kov && number != -1 ? m_kov->archiveInterface() : nullptr;
    return archive ? archive->player(number) : nullptr;
}

QObject* QArchiveAction::playerObject(int number) const
{
    ArchiveInterface* archive = m_kov && number != -1 ? m_kov->archiveInterface() : nullptr;
    return archive ? archive->playerObject(number) : nullptr;
}

QContextData QArchiveAction::windowContext(const QString& window) const
{
    // The manager makes a state for any name it is asked about: no name, no state.
    WindowManagerInterface* windows = m_kov && !window.isEmpty() ? m_kov->windowManager() : nullptr;
    WindowStateInterface* state = windows ? windows->windowStateInterface(window) : nullptr;
    QVariantHash* values = state ? state->context() : nullptr;
    return values ? QContextData(*values) : QContextData();
}

void QArchiveAction::follow(int number)
{
    QObject* object = playerObject(number);
    if (!object)
        return;
    resetIcon();
    // UniqueConnection keeps a repeated follow of the same player from adding a duplicate
    // connection.
    connect(object, SIGNAL(stateChanged()), this, SLOT(resetIcon()), Qt::UniqueConnection);
}

void QArchiveAction::unfollow(int number)
{
    if (QObject* object = playerObject(number))
        disconnect(object, SIGNAL(stateChanged()), this, SLOT(resetIcon()));
}
