#pragma once

#include <QToolButton>

// A tool button for actions that act while held: when its default action
// carries the property "uncheckAfterRelease" (true), a left press checks the
// action and the release unchecks it. Any other button or action behaves
// as a plain tool button.
//
// The action's code runs inside the button's click and may ask a question
// there, and Qt's click code goes on with the button afterwards: while it
// runs the button holds a loop guard, so that a button let go meanwhile
// waits for it (RetiredViews).
class QActionToolButton : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY(QActionToolButton)

public:
    explicit QActionToolButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void nextCheckState() override;

private:
    // Toggles a held action once; false when the event is not for one.
    bool toggleHeldAction(QMouseEvent* event);
};
