#pragma once

#include "IfUnknownObject.h"

#include <QBitArray>
#include <QString>
#include <QStringList>

class IfNotify;
class QDomNode;

// One device (a recording server, say) as its provider publishes it: name,
// display text, connected state and, per channel kind ("video", "audio",
// "input", "output"), which channels exist live and in the archive, their
// names and the views the control shows for them. Counted.
//
// Change notifications carry the change flags as their data (see
// NotifyData.h): 16 text, kinds, channel bits, views or extra items; 32 a
// channel name. They are gathered and sent at most once a second.
class IfDeviceInfo : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfDeviceInfo;

    virtual IfNotify* changeNotify() = 0;
    virtual QString name() = 0;
    // false also empties the device (text, kinds, extra items). The device
    // manager's notifier reports every call at once, with flag 1.
    virtual void setConnected(bool connected) = 0;
    virtual bool isConnected() = 0;
    virtual void setText(const QString& text) = 0;
    virtual QString text() = 0;
    virtual void setKindText(const QString& kind, const QString& text) = 0;
    virtual void setKindGroupView(const QString& kind, const QString& view) = 0;
    virtual void setKindFlag(const QString& kind, bool flag) = 0;
    // mask bit 1: the live channels, bit 2: the archive channels.
    virtual void setKindChannels(const QString& kind, const QBitArray& bits, int mask) = 0;
    virtual void setKindChannelView(const QString& kind, const QString& view) = 0;
    // Only for an index inside the channels set so far.
    virtual void setChannelName(const QString& kind, int index, const QString& name) = 0;
    virtual void addExtraItem(const QString& object, const QString& text, const QString& icon) = 0;
    virtual void removeExtraItem(const QString& object) = 0;
    virtual QStringList kinds() = 0;
    virtual QString kindText(const QString& kind) = 0;
    virtual QString kindGroupView(const QString& kind) = 0;
    virtual QString kindChannelView(const QString& kind) = 0;
    virtual QBitArray channels(const QString& kind, int mask) = 0;
    // "(no name)" for an existing channel without a name.
    virtual QString channelName(const QString& kind, int index) = 0;
    // The live channel object name for archive -1, else that archive's.
    virtual QString objectName(const QString& kind, int index, int archive) = 0;
    virtual QStringList objectNames(const QString& kind, int archive) = 0;
    // Item XML of the device's kinds and channels (and, in configuration
    // mode, its extra items) under `parent`; false for a null parent.
    virtual bool treeItems(const QString& kindPrefix, QDomNode& parent, bool configuration, int mask) = 0;
    virtual bool channelItems(const QString& kind, QDomNode& parent, int mask) = 0;

protected:
    ~IfDeviceInfo() = default;
};
