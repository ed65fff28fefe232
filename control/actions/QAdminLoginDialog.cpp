/*
 * Builds the password dialog in code: a label, a masked line edit, a hidden red error label, a
 * spacer, a rule and OK/Cancel buttons stacked vertically. OK hands the typed text to the admin
 * manager's logIn and accepts only when that returns true. Otherwise the error label appears, and
 * the next edit of the text hides it again. Cancel rejects without asking the manager.
 */
#include "QAdminLoginDialog.h"

#include "AdminManagerInterface.h"
#include "KovInterface.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSpacerItem>
#include <QVBoxLayout>

QAdminLoginDialog::QAdminLoginDialog(KovInterface* kov, QWidget* parent)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
    , m_passwordLabel(new QLabel(this))
    , m_password(new QLineEdit(this))
    , m_errorLabel(new QLabel(this))
    , m_spacer(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Expanding))
    , m_line(new QFrame(this))
    , m_buttonBox(new QDialogButtonBox(this))
    , m_kov(kov)
{
    setWindowTitle(tr("Administrator verification"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/locked.png")));
    resize(259, 134);
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(11, 11, 11, 11);

    m_passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    m_passwordLabel->setText(tr("Enter administrator password :"));
    m_password->setObjectName(QStringLiteral("password"));
    // Password echo mode shows placeholders instead of the typed characters.
    m_password->setEchoMode(QLineEdit::Password);

    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setText(tr("Wrong password ! Please try again."));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_errorLabel->font();
    font.setPointSize(8);
    font.setWeight(QFont::DemiBold);
    m_errorLabel->setFont(font);
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0xaa, 0x00, 0x00));
    m_errorLabel->setPalette(palette);

    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    m_layout->addWidget(m_passwordLabel);
    m_layout->addWidget(m_password);
    m_layout->addWidget(m_errorLabel);
    m_layout->addItem(m_spacer);
    m_layout->addWidget(m_line);
    m_layout->addWidget(m_buttonBox);

    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QAdminLoginDialog::okClicked);
    connect(m_password, &QLineEdit::textChanged, this, &QAdminLoginDialog::passwordChanged);
    // Stays hidden until a login fails; only okClicked makes it visible.
    m_errorLabel->hide();
}

QAdminLoginDialog::~QAdminLoginDialog()
{
    // The typed text goes with the dialog; clear it so no copy of the
    // password outlives the question.
    m_password->clear();
}

// Runs on any change of the text, including the clearing done in the destructor.
void QAdminLoginDialog::passwordChanged()
{
    m_errorLabel->hide();
}

void QAdminLoginDialog::okClicked()
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    // A missing admin manager counts as a wrong password: the dialog stays open and the error is
    // shown.
    if (admin && admin->logIn(m_password->text())) {
        accept();
        return;
    }
    m_errorLabel->show();
}
