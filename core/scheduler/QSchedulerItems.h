#pragma once

#include "IfApp.h"
#include "IfObjectManager.h"
#include "QIfPtr.h"

#include <QString>

class IfVideoChannel;

// Small pieces that the built-in scheduler items share.
namespace QSchedulerItems {

// Seconds as milliseconds, in 64 bits; negative seconds count as none.
qint64 secondsToMsecs(int seconds);

// The text in the generic object context of the translations.
QString tr(const char* text);

// The text in double quotes with its quotes, backslashes and control
// characters escaped: names and values come from a shared settings file and
// must not break the log into lines of their own. A text longer than
// `limit` characters is cut there and ends in "...".
QString quoted(const QString& text, int limit = -1);
// Stored texts are shown in log lines up to this many characters.
constexpr int ShownChars = 64;
// Logs one line of the scheduler.
void log(IfApp* app, const QString& text);

// The XML text (indentation 0) of one element "item" holding the channel
// tree of `kind` ("video", "output", ...) of every connected device.
QString channelList(IfApp* app, const QString& kind);
// The same holding the connected devices themselves.
QString deviceList(IfApp* app);

// Sends "PtzPresetRecallMsg" for `preset` to `channel`; nothing without a
// channel.
void recallPreset(IfApp* app, IfVideoChannel* channel, int preset);

// The object called `name` as interface If into `out`; false (and `out`
// left empty) when there is no such object or it lacks the interface.
template <class If>
bool bindObject(IfApp* app, const QString& name, QIfPtr<If>& out)
{
    out.reset();
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    void* found = nullptr;
    if (!objects || name.isEmpty() || !objects->queryObject(name, If::IID, &found))
        return false;
    out.adopt(static_cast<If*>(found));
    return true;
}

} // namespace QSchedulerItems
