#include "QConnectionLoginErrorDialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QSize kSize(268, 67);

} // namespace

QConnectionLoginErrorDialog::QConnectionLoginErrorDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , m_label(new QLabel(this))
    , m_retryButton(new QPushButton(this))
    , m_cancelButton(new QPushButton(this))
    , m_skipButton(new QPushButton(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QConnectionLoginErrorDialog"));
    resize(kSize);
    setMaximumSize(kSize);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // The dialog keeps its size whatever the fonts ask for: the layout imposes
    // no minimum that could push it past its maximum.
    verticalLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_label->setObjectName(QStringLiteral("label"));
    QFont font;
    font.setFamily(QStringLiteral("MS Shell Dlg 2"));
    font.setPointSize(11);
    m_label->setFont(font);
    verticalLayout->addWidget(m_label);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    horizontalLayout->addWidget(m_retryButton);
    horizontalLayout->addWidget(m_cancelButton);
    horizontalLayout->addWidget(m_skipButton);
    verticalLayout->addLayout(horizontalLayout);

    setWindowTitle(tr("Login error!"));
    m_label->setText(tr("Unable to connect with remote server!"));
    m_retryButton->setText(tr("Retry"));
    m_cancelButton->setText(tr("Cancel"));
    m_skipButton->setText(tr("Skip"));
    // 268 x 67 holds the message in the face it was laid out for; where a
    // wider face stands in, the fixed size grows to what the texts need.
    const QSize fitted = kSize.expandedTo(sizeHint());
    setMaximumSize(fitted);
    resize(fitted);

    // On press: letting go of the mouse elsewhere does not take the choice back.
    connect(m_retryButton, &QPushButton::pressed, this, &QConnectionLoginErrorDialog::retry);
    connect(m_cancelButton, &QPushButton::pressed, this, &QConnectionLoginErrorDialog::cancel);
    connect(m_skipButton, &QPushButton::pressed, this, &QConnectionLoginErrorDialog::skip);
    QMetaObject::connectSlotsByName(this);
}

void QConnectionLoginErrorDialog::retry()
{
    done(2);
}

void QConnectionLoginErrorDialog::cancel()
{
    done(3);
}

void QConnectionLoginErrorDialog::skip()
{
    done(4);
}
