#pragma once

class KovInterface;

// How many numbered PTZ presets the lists offer: the option "presets", 10
// when it is missing or no count.
int presetCountOption(KovInterface* kov);
