#include "QSettingsLoadScope.h"

#include "QSettingsGroup.h"

#include <QHash>
#include <QPointer>

#include <utility>

namespace {

struct SettingsLoadScopeState
{
    int depth = 0;
    // One group per file held back: groups of one file share its contents,
    // so one sync writes what all of them were given. A group that goes
    // before the load ends is not synced here, and ~QSettingsGroup writes
    // nothing: what it was given waits in the file's reader (the top
    // group's) for Qt's own update request, posted with the change, for the
    // file's next sync, or for the top group to go, whose reader writes what
    // is pending as it goes.
    QHash<QString, QPointer<QSettingsGroup>> held;
};

SettingsLoadScopeState& settingsLoadScopeState()
{
    static SettingsLoadScopeState state;
    return state;
}

} // namespace

QSettingsLoadScope::QSettingsLoadScope()
{
    ++settingsLoadScopeState().depth;
}

QSettingsLoadScope::~QSettingsLoadScope()
{
    SettingsLoadScopeState& state = settingsLoadScopeState();
    if (--state.depth > 0)
        return;
    const QHash<QString, QPointer<QSettingsGroup>> held = std::exchange(state.held, {});
    for (const QPointer<QSettingsGroup>& group : held) {
        if (group)
            group->sync(false);
    }
}

bool QSettingsLoadScope::isLoading()
{
    return settingsLoadScopeState().depth > 0;
}

bool QSettingsLoadScope::deferSync(QSettingsGroup* group)
{
    SettingsLoadScopeState& state = settingsLoadScopeState();
    if (state.depth == 0 || !group)
        return false;
    QPointer<QSettingsGroup>& held = state.held[group->filePath()];
    if (!held)
        held = group;
    return true;
}
