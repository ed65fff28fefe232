#include "TextInput.h"

#include "QQuickAccessDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Whether the view is the list a completer shows under its text field: keys
// go to that list first while it is open, and it hands them on to the field.
// A completer shows its own completion model there.
bool textInputIsCompleterPopup(const QObject* object)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(object);
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return false;
    const QCompleter* completers[] = {qobject_cast<const QCompleter*>(model->parent()), nullptr, nullptr};
    if (const auto* line = qobject_cast<const QLineEdit*>(view->focusProxy()))
        completers[1] = line->completer();
    else if (const auto* combo = qobject_cast<const QComboBox*>(view->focusProxy()))
        completers[1] = combo->completer();
    for (const QCompleter* completer : completers)
        if (completer && completer->completionModel() == model)
            return true;
    return false;
}

} // namespace

bool isTextInput(const QObject* object)
{
    if (!object)
        return false;
    if (qobject_cast<const QQuickAccessDialog*>(object) || qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
        qobject_cast<const QPlainTextEdit*>(object))
        return true;
    const QString name = object->objectName();
    if (name.contains(QLatin1String("scriptCompleterPopup")) || name.contains(QLatin1String("quickAccessDialog")))
        return true;
    return textInputIsCompleterPopup(object);
}
