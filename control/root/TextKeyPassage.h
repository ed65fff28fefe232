#pragma once

#include <QPointer>

class QKeyEvent;
class QObject;
class QWidget;

// The key event a text field saw last. A key the field does not take travels
// on to the field's parents, one after the other, as the same event object;
// seen there, it is still typed text and runs no shortcut. The passage
// follows that one walk up to the window and ends there, or with the next key
// that starts elsewhere: an event object is often made again at the same
// address with the same contents (keys sent by code carry no time stamp), so
// address and contents alone would take a later key for the passing one.
class TextKeyPassage
{
public:
    void enter(const QKeyEvent* event, QObject* textInput);
    // Whether `watched` is the next stop of the event the field saw, on its
    // way up; any other key ends the passage.
    bool isPassing(const QKeyEvent* event, QObject* watched);
    void clear();

private:
    const QKeyEvent* m_event = nullptr;
    int m_type = 0;
    int m_key = 0;
    int m_modifiers = 0;
    bool m_autoRepeat = false;
    unsigned long m_timestamp = 0;
    QPointer<QWidget> m_next;
};
