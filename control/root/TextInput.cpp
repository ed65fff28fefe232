#include "TextInput.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool isTextInput(const QObject* object)
{
    if (!object)
        return false;
    // LATER (quick access dialog, issue 42): a QQuickAccessDialog (or derived)
    // counts as well; till then only the name rule below catches it.
    if (qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
        qobject_cast<const QPlainTextEdit*>(object))
        return true;
    const QString name = object->objectName();
    return name.contains(QLatin1String("scriptCompleterPopup")) || name.contains(QLatin1String("quickAccessDialog"));
}
