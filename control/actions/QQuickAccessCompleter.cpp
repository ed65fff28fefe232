#include "QQuickAccessCompleter.h"

#include "KovInterface.h"
#include "QQuickAccessDialog.h"
#include "WindowManagerInterface.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Keys that edit the number: typed into the field.
bool quickAccessEditKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

// Keys the list itself handles: moving in it and applying its row.
bool quickAccessListKey(int key)
{
    switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

QQuickAccessCompleter::QQuickAccessCompleter(KovInterface* root, QObject* parent, QQuickAccessDialog* dialog)
    : QCompleter(parent)
    , m_root(root)
    , m_dialog(dialog)
{
}

bool QQuickAccessCompleter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != popup() || !popup()->isVisible())
        return QCompleter::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Typed into the field here: the completer's own way hides the list
    // whenever the field has no keyboard focus (the pop-up is not the active
    // window yet), and Enter then reaches neither list nor field. The field
    // reopens the list with the rows that match.
    if (quickAccessEditKey(key->key())) {
        if (QWidget* field = widget())
            QCoreApplication::sendEvent(field, key);
        return true;
    }
    if (quickAccessListKey(key->key()))
        return QCompleter::eventFilter(watched, event);

    // A copy: the dialog may hide the list, which ends this event's road.
    QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                        key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
    if (m_dialog)
        m_dialog->chooseCurrentElement();
    WindowManagerInterface* windows = m_root ? m_root->windowManager() : nullptr;
    if (QObject* window = windows ? windows->window(windows->current()) : nullptr)
        QCoreApplication::sendEvent(window, &forwarded);
    return true;
}
