#pragma once

class KovInterface;
class QDomNode;
class QString;

// Appends, through core's device manager, one item per connected device
// holding its live and archive channels of the kind ("output", "input",
// "audio"). Nothing without core.
void appendChannelTree(KovInterface* kov, const QString& kind, QDomNode& parent);
