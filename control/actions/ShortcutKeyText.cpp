/*
 * Converts between single key codes and their portable shortcut text; 0 stands for no key in both
 * directions.
 */
#include "ShortcutKeyText.h"

#include <QKeySequence>

QString shortcutKeyText(int key)
{
    if (key == 0)
        return QString();
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

int shortcutKeyFromText(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    return sequence.isEmpty() ? 0 : sequence[0];
}
