#pragma once

class QVideoButton;

// Hears when an on-video button is pressed and released, in the GUI thread.
class QVideoButtonObserver
{
public:
    virtual void buttonPressed(QVideoButton* button) = 0;
    virtual void buttonReleased(QVideoButton* button) = 0;

protected:
    ~QVideoButtonObserver() = default;
};
