#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

// Acts once on each modal widget of type T that becomes the active modal
// widget while the driver lives, as the operator would answer it.
template <class T>
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(T*)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }

    int seen = 0;

private:
    void poll()
    {
        T* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || widget == m_done || !widget->isVisible())
            return;
        m_done = widget;
        ++seen;
        m_act(widget);
    }

    std::function<void(T*)> m_act;
    QTimer m_timer;
    QPointer<T> m_done;
};
