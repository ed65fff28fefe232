#include "TextWidthCap.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QWidget>

#include <algorithm>

int TextWidthCap::textWidth(const QWidget* widget)
{
    return widget->fontMetrics().averageCharWidth() * kAverageCharacters;
}

int TextWidthCap::capped(const QWidget* widget, int wanted, int room)
{
    return std::min(wanted, textWidth(widget) + room);
}

int TextWidthCap::screenWidth(const QWidget* widget)
{
    // A widget not shown yet reports the screen it would open on.
    const QScreen* screen = widget->screen();
    return screen ? screen->availableGeometry().width() : textWidth(widget);
}

QString TextWidthCap::elided(const QWidget* widget, const QString& text)
{
    return widget->fontMetrics().elidedText(text, Qt::ElideRight, textWidth(widget));
}

void TextWidthCap::capSections(QHeaderView* header, int room)
{
    // The texts are the view's, in its font.
    const QWidget* view = header->parentWidget() ? header->parentWidget() : header;
    header->setMaximumSectionSize(std::max(header->minimumSectionSize(), textWidth(view) + room));
}
