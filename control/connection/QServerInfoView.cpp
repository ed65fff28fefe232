/*
 * Builds one row of the server list: a number label, four line edits and a wrapping state label in
 * a single horizontal layout of capped height. setTexts stores the full address, login and
 * password and lets ShownText put them in the fields. Each getter passes both the stored value and
 * the field's current text to ShownText::kept, so a value cut for display comes back whole when
 * the operator leaves the field alone.
 */
#include "QServerInfoView.h"

#include "ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kRowHeight = 50;

QLineEdit* makeField(QWidget* parent, const char* name, int maxWidth)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // A maxWidth of 0 lets the address field take the spare width of the row.
    if (maxWidth > 0)
        edit->setMaximumWidth(maxWidth);
    return edit;
}

} // namespace

QServerInfoView::QServerInfoView(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("QServerInfoView"));
    resize(754, kRowHeight);
    // The height cap keeps rows at a fixed pitch in the page's list instead of stretching to fill
    // it.
    setMaximumHeight(kRowHeight);

    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("label"));
    m_number->setMinimumWidth(30);
    m_address = makeField(this, "address", 0);
    m_port = makeField(this, "port", 70);
    m_login = makeField(this, "login", 200);
    m_password = makeField(this, "password", 200);
    m_password->setEchoMode(QLineEdit::Password);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("stateLabel"));
    m_state->setMinimumWidth(60);
    // Long state texts wrap onto more lines instead of widening the row.
    m_state->setWordWrap(true);
    m_state->setIndent(20);
    m_state->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 2, 0, 2);
    // The order matches the page's header labels, so each field sits under its heading.
    for (QWidget* w : {static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_address),
                       static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_login),
                       static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_state)})
        layout->addWidget(w);
}

void QServerInfoView::setTexts(const QString& address, const QString& login, const QString& password)
{
    // The full values are stored before anything is shown, because the fields may hold only a cut
    // copy.
    m_storedAddress = address;
    m_storedLogin = login;
    m_storedPassword = password;
    ShownText::show(m_address, address);
    ShownText::show(m_login, login);
    ShownText::show(m_password, password);
}

QString QServerInfoView::address() const
{
    return ShownText::kept(m_storedAddress, m_address->text());
}

QString QServerInfoView::login() const
{
    return ShownText::kept(m_storedLogin, m_login->text());
}

QString QServerInfoView::password() const
{
    return ShownText::kept(m_storedPassword, m_password->text());
}
