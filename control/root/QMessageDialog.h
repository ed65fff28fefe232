#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class KovInterface;
class LocalSettingsInterface;
class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidgetAction;

// The pop-up of the message center: a small frameless window on top of all
// others with the current message, the button of its action when it has one,
// how many more messages wait, and a close button that asks the center for
// the next one. The operator drags it anywhere; its place is kept in this
// machine's settings. Hidden while there is nothing to show.
//
// The center is any object with the signals currentMessageChanged(QString,
// QAction*) and messageCountChanged(int) and an invokable nextMessage().
class QMessageDialog : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QMessageDialog)

public:
    QMessageDialog(KovInterface* root, QObject* center, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~QMessageDialog() override;

public slots:
    void changeDisplayedMessage(const QString& message, QAction* action);
    void adjustDialog();
    void adjustMessagesLeft(int count);
    void closeCurrentMessage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void removeActionWidget();
    void storePosition();

    KovInterface* m_root;
    QObject* m_center;
    QLabel* m_label;
    QHBoxLayout* m_layout;
    QPushButton* m_closeButton;
    LocalSettingsInterface* m_settings = nullptr;
    // The action's widget, and the widget action that lent it, if one did.
    QPointer<QWidget> m_actionWidget;
    QPointer<QWidgetAction> m_widgetAction;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPoint m_position;
    QString m_message;
    QString m_countSuffix;
    QPointer<QAction> m_action;
    int m_count = 0;
};
