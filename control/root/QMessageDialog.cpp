/*
 * Shows the message center's current message in a frameless pop-up and lets the operator dismiss
 * it. The center's currentMessageChanged signal lands in changeDisplayedMessage, which stores the
 * text and action and has adjustDialog rebuild the label and the action's widget, or hide the
 * window when both are empty. messageCountChanged only refreshes the "messages left" note. The
 * close button and a left double-click both end up in closeCurrentMessage, which asks the center
 * for nextMessage and so starts that cycle again. Every move updates the remembered position,
 * which is written to settings on hiding and on destruction.
 */
#include "QMessageDialog.h"

#include "IconManagerInterface.h"
#include "KeepWidgetOnScreen.h"
#include "QActionToolButton.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "RetiredViews.h"
#include "SettingsManagerInterface.h"

#include <QAction>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Key in the "alertMessages" local settings under which the pop-up's last position is kept.
const char* const kPosition = "position";
// Height in pixels of the top and bottom bands drawn by paintEvent.
const int kBand = 5;

} // namespace

// Tool, frameless and stay-on-top are always added to the caller's flags. The string-based
// connections let the center be any QObject; one that lacks the signals leaves the dialog
// unconnected, and Qt warns at runtime.
QMessageDialog::QMessageDialog(KovInterface* root, QObject* center, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_root(root)
    , m_center(center)
    , m_label(new QLabel(this))
    , m_layout(new QHBoxLayout(this))
    , m_closeButton(new QPushButton(this))
{
    m_label->setMaximumWidth(500);
    m_closeButton->setFlat(true);
    if (m_root && m_root->iconManager())
        m_closeButton->setIcon(m_root->iconManager()->icon("close", 0));
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_closeButton);
    // The fixed size constraint resizes the window to its contents whenever the text or the action
    // widget changes, which in turn fires resizeEvent.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    if (m_root && m_root->settingsManager()) {
        m_settings = m_root->settingsManager()->localSettings("alertMessages");
        // Reparented so that the settings handle is deleted with the dialog.
        m_settings->setParent(this);
    }
    if (m_center) {
        connect(m_center, SIGNAL(currentMessageChanged(QString, QAction*)), this,
                SLOT(changeDisplayedMessage(QString, QAction*)));
        connect(m_center, SIGNAL(messageCountChanged(int)), this, SLOT(adjustMessagesLeft(int)));
    }
    connect(m_closeButton, &QPushButton::clicked, this, &QMessageDialog::closeCurrentMessage);

    // Shown once so that the window exists, then placed where it was last.
    show();
    hide();
    // With no settings or no stored value, the point converts to (0,0), so the pop-up starts at
    // the screen's top-left corner.
    m_position = m_settings ? m_settings->value(kPosition).toPoint() : QPoint();
    move(m_position);
    setObjectName("messageDialog");
}

QMessageDialog::~QMessageDialog()
{
    // Saves the last place even when the pop-up was dragged and never hidden afterwards.
    storePosition();
}

void QMessageDialog::changeDisplayedMessage(const QString& message, QAction* action)
{
    m_message = message;
    m_action = action;
    adjustDialog();
}

void QMessageDialog::adjustMessagesLeft(int count)
{
    m_count = count;
    // No note for the last message, nor for a count that says there is none.
    m_countSuffix = count <= 1 ? QString() : "<i>" + tr(" (%1 messages left)").arg(count - 1) + "</i>";
    m_label->setText(m_message + m_countSuffix);
}

void QMessageDialog::adjustDialog()
{
    // Nothing to show: the action widget is removed and the position saved before hiding, so the
    // place survives a restart.
    if (m_message.isEmpty() && !m_action) {
        removeActionWidget();
        storePosition();
        hide();
        return;
    }
    // An action without text shows only its button, with no count note.
    m_label->setText(m_message.isEmpty() ? QString() : m_message + m_countSuffix);

    // The previous widget always goes first, even for the same action, so the layout never holds
    // more than one action widget.
    removeActionWidget();
    if (m_action) {
        QWidget* widget = nullptr;
        // A widget action may lend its own widget, but requestWidget can return null; then a tool
        // button is used instead. m_widgetAction is set only when a widget was actually lent, so
        // removal knows to give it back.
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(m_action.data())) {
            widget = widgetAction->requestWidget(this);
            if (widget)
                m_widgetAction = widgetAction;
        }
        if (!widget) {
            auto* button = new QActionToolButton(this);
            button->setDefaultAction(m_action);
            widget = button;
        }
        // Index 1 places the widget between the label and the close button.
        m_layout->insertWidget(1, widget);
        widget->show();
        m_actionWidget = widget;
    }

    // Applies the new fixed size now, so keepWidgetOnScreen works with the final size before the
    // window appears.
    m_layout->activate();
    keepWidgetOnScreen(this);
    show();
    raise();
}

void QMessageDialog::closeCurrentMessage()
{
    // Cleared before asking the center. Invoked by name, so the center needs only an invokable
    // nextMessage(). When the center is in this thread the call runs at once, and its signals
    // redraw or hide the pop-up before this returns.
    removeActionWidget();
    m_label->clear();
    if (m_center)
        QMetaObject::invokeMethod(m_center, "nextMessage");
}

void QMessageDialog::removeActionWidget()
{
    // The widget is gone or was never set, and the lender pointer is cleared with it so a stale
    // one cannot be released later.
    if (!m_actionWidget) {
        m_widgetAction = nullptr;
        return;
    }
    m_layout->removeWidget(m_actionWidget);
    // A widget action's widget goes back to the action, which may reuse it.
    // A question the button's action asks (its click opened it) is about the
    // message the button was shown for: it ends, answered no, though the
    // action may stay queued with that message. The button goes once its
    // click has returned.
    if (m_widgetAction) {
        m_widgetAction->releaseWidget(m_actionWidget);
    } else {
        if (auto* button = qobject_cast<QToolButton*>(m_actionWidget.data()))
            LoopGuard::endHeldBy(button->defaultAction());
        RetiredViews::release(m_actionWidget);
    }
    m_actionWidget = nullptr;
    m_widgetAction = nullptr;
}

void QMessageDialog::storePosition()
{
    // Without settings the position lives only in memory.
    if (m_settings)
        m_settings->setValue(kPosition, m_position);
}

void QMessageDialog::mousePressEvent(QMouseEvent* event)
{
    // Remembers where inside the window the press landed, so dragging keeps that point under the
    // cursor.
    m_dragOffset = event->pos();
    m_dragging = true;
}

void QMessageDialog::mouseMoveEvent(QMouseEvent* event)
{
    // For example, a press at (10,5) followed by the cursor at global (300,200) moves the window
    // to (290,195), but only while a button is still held.
    if (m_dragging && event->buttons() != Qt::NoButton)
        move(event->globalPos() - m_dragOffset);
}

void QMessageDialog::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    m_dragOffset = QPoint();
}

void QMessageDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double-click dismisses the message just as the close button does.
    if (event->button() == Qt::LeftButton)
        closeCurrentMessage();
}

void QMessageDialog::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Follows every move, including drags and on-screen corrections, so storePosition saves the
    // latest place.
    m_position = pos();
}

void QMessageDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window can grow with a longer message, so it is pulled back onto the screen after each
    // resize.
    keepWidgetOnScreen(this);
}

// A gold band at the top, a black one at the bottom and a black frame.
void QMessageDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.fillRect(QRect(0, 0, width(), kBand), QColor::fromHsv(45, 211, 211, 255));
    painter.fillRect(QRect(0, height() - kBand, width(), kBand), Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Drawn one pixel short in each direction so the one-pixel pen stays inside the widget. The
    // brush is cleared just above so the rectangle does not paint over the contents.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
