/*
 * Cuts display text to a bounded length with an ellipsis, and maps an edited field back to its
 * stored value.
 */
#include "ShownText.h"

#include <QLineEdit>

QString ShownText::cut(const QString& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // For 256, the result is 255 characters plus the ellipsis, or 254 when the 255th is a high
    // surrogate.
    int length = maxLength - 1;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

QString ShownText::kept(const QString& stored, const QString& shown)
{
    return shown == cut(stored) ? stored : shown;
}

void ShownText::show(QLineEdit* field, const QString& stored)
{
    field->setText(cut(stored));
    field->setCursorPosition(0);
}
