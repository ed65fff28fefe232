#pragma once

class KovInterface;
class QDomElement;
class QString;

// Ready-made live layouts of a newly added recording server: a group named
// after the server under the root group, holding 2x2 layouts over all its
// cameras, and, when there are more cameras than one layout of that size
// takes, 4x4 and then 6x6 layouts as well. Every camera lands in exactly one
// layout of each size made, shown on its last stream.

// False, and nothing made, while the device is missing or reports no camera.
bool createOvraCameraLayouts(KovInterface* root, const QString& deviceId);

// The group and layouts for the camera items below `cameras` (elements with
// the channel object name in "object").
void addOvraCameraLayouts(KovInterface* root, const QString& groupText, const QDomElement& cameras);
