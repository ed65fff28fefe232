/*
 * Shows the current connection's description, a progress bar and the connection manager's latest
 * message, and moves the bar one step for each message that arrives. The constructor builds the
 * widgets from the Form before anything else, because the label text, the opacity effects and the
 * animations all act on those labels. It then starts both fade-ins and leaves the bar busy with a
 * maximum of 0. onAction is the single entry point for the manager's progress and error signals.
 * Setting the bar's real maximum is left to code that reaches the bar through progressBar().
 */
#include "QConnectionProgressView.h"

#include "KovInterface.h"
#include "QConnectionManager.h"
#include "ShownText.h"

#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QFont progressPointFont(int points)
{
    QFont font;
    font.setPointSize(points);
    return font;
}

// Returns a stopped animation that takes the effect's opacity from 0 to 1 over ms milliseconds. It
// is owned by parent, and the caller has to start it.
QPropertyAnimation* fadeIn(QGraphicsOpacityEffect* effect, int ms, QObject* parent)
{
    auto* animation = new QPropertyAnimation(effect, "opacity", parent);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    return animation;
}

} // namespace

// The effects are listed before the animations in both the header and this list, so each effect
// exists before fadeIn receives its pointer.
QConnectionProgressView::QConnectionProgressView(KovInterface* kov, const QString& viewName,
                                                 LocalSettingsInterface* local, GlobalSettingsInterface* global,
                                                 const QVariantHash& context, QWidget* parent, const Form& form)
    : QViewWidget(kov, viewName, local, global, context, parent)
    , m_nameEffect(new QGraphicsOpacityEffect(this))
    , m_messageEffect(new QGraphicsOpacityEffect(this))
    , m_nameAnimation(fadeIn(m_nameEffect, 600, this))
    , m_messageAnimation(fadeIn(m_messageEffect, 800, this))
{
    buildForm(form);
    // Without a kov or a connection manager the name stays empty and no signals are connected, so
    // the bar stays busy for the life of the view.
    QConnectionManager* connection = kov ? kov->connection() : nullptr;
    if (connection)
        m_connectionName->setText(ShownText::cut(connection->currentAddress().description()));
    // Both labels start fully transparent. The name then reaches full opacity after 600 ms and the
    // message after 800 ms.
    m_nameEffect->setOpacity(0.0);
    m_messageEffect->setOpacity(0.0);
    m_connectionName->setGraphicsEffect(m_nameEffect);
    m_connectionMessage->setGraphicsEffect(m_messageEffect);
    m_nameAnimation->start();
    m_messageAnimation->start();

    // Minimum and maximum 0: the bar is busy until the count arrives.
    m_progressBar->setMaximum(0);
    // The count starts at 0 and onAction increments it before showing it, so the first message
    // sets the bar to 1.
    m_stepCount = 0;
    if (connection) {
        connect(connection, &QConnectionManager::performingAction, this, &QConnectionProgressView::onAction);
        // An error is handled like a progress message: its text replaces the current message and
        // it also counts as one step.
        connect(connection, &QConnectionManager::error, this, &QConnectionProgressView::onAction);
    }
}

// The column runs: expanding spacer, name label, centred bar row, message label, bottom spacer.
// The bottom spacer's height comes from the form, so each screen can place the group differently
// in the free height.
void QConnectionProgressView::buildForm(const Form& form)
{
    // An object name that is already set is kept. The form's name only fills an empty one.
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(form.objectName));
    resize(form.size);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(10);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_connectionName = new QLabel(this);
    m_connectionName->setObjectName(QStringLiteral("connectionName"));
    m_connectionName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_connectionName->setFont(progressPointFont(48));
    m_connectionName->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    verticalLayout->addWidget(m_connectionName);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    // A margin of -1 keeps the style's default on the left, right and bottom; only the top margin
    // is forced to 0.
    horizontalLayout->setContentsMargins(-1, 0, -1, -1);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMaximumWidth(300);
    m_progressBar->setTextVisible(false);
    horizontalLayout->addWidget(m_progressBar);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    m_connectionMessage = new QLabel(this);
    m_connectionMessage->setObjectName(QStringLiteral("connectionMessage"));
    m_connectionMessage->setFont(progressPointFont(12));
    m_connectionMessage->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_connectionMessage->setText(form.message);
    verticalLayout->addWidget(m_connectionMessage);

    verticalLayout->addItem(
        new QSpacerItem(20, form.lastSpacerHeight, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Every call counts as one step, whatever the message says. The bar's value is therefore the
// number of signals received since construction.
void QConnectionProgressView::onAction(QString message)
{
    m_connectionMessage->setText(message);
    ++m_stepCount;
    m_progressBar->setValue(m_stepCount);
}
