#pragma once

#include <QString>

class QHeaderView;
class QWidget;

// Lists, combo boxes and columns size themselves to their longest text, and
// names and addresses from stored files or servers may be of any length: one
// such text would widen its column past the widgets beside it, and a pop-up
// as wide as the text would run past the screen's edge, so that its "…"
// never showed. The width a widget asks for from its texts is therefore held
// to a number of average characters of its font, and a pop-up to its screen;
// a longer text shows its "…".
class TextWidthCap
{
public:
    // A long name with room to spare.
    static constexpr int kAverageCharacters = 40;

    // The most that texts may ask for in `widget`'s font.
    static int textWidth(const QWidget* widget);
    // `wanted`, a width that follows the widget's texts, held to the texts'
    // most plus `room` for what comes beside the text (icons, indentation).
    static int capped(const QWidget* widget, int wanted, int room);
    // The width of the screen part that windows may take where `widget` is:
    // the widest a pop-up may be.
    static int screenWidth(const QWidget* widget);
    // `text` as a one-line label of `widget` shows it: whole up to the
    // texts' most, else cut there with "…".
    static QString elided(const QWidget* widget, const QString& text);
    // Sections that size to their contents stay within the texts' most plus
    // `room`.
    static void capSections(QHeaderView* header, int room);
};
