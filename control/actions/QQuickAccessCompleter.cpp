#include "QQuickAccessCompleter.h"

#include "KovInterface.h"
#include "QQuickAccessDialog.h"
#include "WindowManagerInterface.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool completerKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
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
    if (completerKey(key->key()))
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
