#pragma once

#include "QIfPtr.h"

#include <QString>

class IfVideoChannel;
class KovInterface;

// The video channel object of that name in core, or empty.
QIfPtr<IfVideoChannel> ptzChannelByName(KovInterface* kov, const QString& name);

// Sends a one-way core message of that registration name, without fields,
// to the channel while its provider is attached; false when nothing went.
bool sendEmptyPtzMessage(KovInterface* kov, IfVideoChannel* channel, const char* name);
