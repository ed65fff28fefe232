#pragma once

#include <QString>

class QDomNode;

// One numbered list of the quick access pop-up: it describes itself, writes
// its current entries as "item" elements (object, text, icon) and acts on an
// entry of the last list it wrote by its 0-based row. The slot order is
// binding for plug-ins.
class QuickAccessItemInterface
{
public:
    virtual ~QuickAccessItemInterface() = default;
    // Translated.
    virtual QString title() = 0;
    // Also the icon name shown next to the title.
    virtual QString id() = 0;
    // Appends one "item" per entry, in list order, and remembers what each
    // row stands for.
    virtual void fillItems(QDomNode& parent) = 0;
    // True when it acted; false for a row outside the last list.
    virtual bool invoke(int index) = 0;
};
