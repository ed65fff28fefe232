#pragma once

#include <QPointer>
#include <QWidget>

class QWidgetAction;

// Holds the widget that a widget action makes, so that such an action can
// stand on a surface as a plain widget: the action's widget always fills
// the shell, the shell's size hint is the widget's, and the shell owns the
// action. Without an action the shell is an empty widget.
class QWidgetActionShell : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QWidgetActionShell)

public:
    QWidgetActionShell(QWidgetAction* action, QWidget* parent);
    // The widget goes first, then the action.
    ~QWidgetActionShell() override;

    // The invalid size without a widget.
    QSize sizeHint() const override;

    QWidgetAction* action() const;
    QWidget* widget() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Guarded: whoever made the action may still delete it.
    QPointer<QWidgetAction> m_action;
    QPointer<QWidget> m_widget;
};
