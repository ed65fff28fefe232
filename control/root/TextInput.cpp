#include "TextInput.h"

#include "QQuickAccessDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool isTextInput(const QObject* object)
{
    if (!object)
        return false;
    if (qobject_cast<const QQuickAccessDialog*>(object) || qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
        qobject_cast<const QPlainTextEdit*>(object))
        return true;
    const QString name = object->objectName();
    return name.contains(QLatin1String("scriptCompleterPopup")) || name.contains(QLatin1String("quickAccessDialog"));
}
