#pragma once

#include <QStringList>

class QuickAccessItemInterface;

// What a quick access list wrote, attribute by attribute, in row order.
struct QuickAccessRows
{
    QStringList objects;
    QStringList texts;
    QStringList icons;
};

// Lets the list fill a fresh "item" element and reads its rows back.
QuickAccessRows listRows(QuickAccessItemInterface& item);
