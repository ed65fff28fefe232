/*
 * Records a key event seen by a text field, then recognizes that same event at each parent widget
 * in turn, by its address and every recorded field.
 */
#include "TextKeyPassage.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

// Where an event a widget did not take goes next: its parent, up to the window.
QWidget* nextStop(const QWidget* widget)
{
    // Null at a window, so the walk ends there.
    return widget && !widget->isWindow() ? widget->parentWidget() : nullptr;
}

} // namespace

void TextKeyPassage::enter(const QKeyEvent* event, QObject* textInput)
{
    m_event = event;
    m_type = event->type();
    m_key = event->key();
    m_modifiers = int(event->modifiers());
    m_autoRepeat = event->isAutoRepeat();
    m_timestamp = event->timestamp();
    m_next = nextStop(qobject_cast<QWidget*>(textInput));
}

bool TextKeyPassage::isPassing(const QKeyEvent* event, QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // m_next becomes null if that widget is deleted, which ends the passage.
    const bool passing = widget && m_next && widget == m_next.data() && event == m_event &&
                         event->type() == m_type && event->key() == m_key &&
                         int(event->modifiers()) == m_modifiers && event->isAutoRepeat() == m_autoRepeat &&
                         event->timestamp() == m_timestamp;
    if (!passing) {
        clear();
        return false;
    }
    // Advances one parent per step.
    m_next = nextStop(widget);
    return true;
}

void TextKeyPassage::clear()
{
    m_event = nullptr;
    m_next = nullptr;
}
