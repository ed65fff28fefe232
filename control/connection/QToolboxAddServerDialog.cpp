/*
 * Collects a remote server's address, port, login and password, adds the server through
 * addOvraServer, and then polls once a second. It accepts once core's proxy for that server is
 * attached and its camera layouts are created. runServerWizard repeats the dialog for as long as
 * the operator asks to add another server. Each nested wait (the add command, message boxes, exec)
 * is followed by a LoopGuard ownerAlive check, so nothing is touched once its owner is gone.
 */
#include "QToolboxAddServerDialog.h"

#include "CoreObject.h"
#include "IfObjectProxy.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "OkCancelRow.h"
#include "OvraCameraLayouts.h"
#include "OvraServerList.h"
#include "QConnectionManager.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Interval between onTimer's checks for the added server's connection.
constexpr int kPollMs = 1000;
// Longest login and password the fields accept.
constexpr int kFieldLength = 32;

} // namespace

QToolboxAddServerDialog::QToolboxAddServerDialog(KovInterface* root, QWidget* parent)
    : QDialog(parent)
    , m_root(root)
{
    setWindowTitle(tr("Add remote server"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/ovra.png")));
    resize(400, 354);

    auto* heading = new QLabel(tr("Enter remote server data "), this);
    heading->setObjectName(QStringLiteral("label_5"));
    QFont font = heading->font();
    font.setPointSize(12);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);

    auto field = [this](const char* name, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_address = field("address", QString());
    m_port = field("port", QStringLiteral("9000"));
    m_login = field("login", QString());
    m_login->setMaxLength(kFieldLength);
    m_password = field("password", QString());
    m_password->setMaxLength(kFieldLength);
    m_password->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(50);
    grid->setVerticalSpacing(10);
    // Each row pairs a caption, in column 0, with its field, in column 1. The rows fill grid rows
    // 2 to 5.
    const struct
    {
        const char* name;
        QString text;
        QLineEdit* edit;
    } rows[] = {{"label", tr("Network address :"), m_address},
                {"label_2", tr("Port:"), m_port},
                {"label_3", tr("Login :"), m_login},
                {"label_4", tr("Password :"), m_password}};
    int row = 2;
    for (const auto& r : rows) {
        auto* caption = new QLabel(r.text, this);
        caption->setObjectName(QLatin1String(r.name));
        grid->addWidget(caption, row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }

    m_info = new QLabel(tr("To edit existing servers go to 'Application settings | VideoServers'."), this);
    m_info->setObjectName(QStringLiteral("infoMessage"));
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    m_info->setFrameShape(QFrame::NoFrame);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("frame"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = makeOkCancelRow(this, tr("OK"), tr("Cancel"), &ok, &cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(25, 25, 25, 10);
    layout->addWidget(heading);
    layout->addSpacing(20);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(m_info);
    layout->addStretch();
    layout->addWidget(line);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QToolboxAddServerDialog::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QToolboxAddServerDialog::onCancelClicked);
    // The timer runs from construction, but onTimer does nothing until a server has been added.
    connect(&m_timer, &QTimer::timeout, this, &QToolboxAddServerDialog::onTimer);
    m_timer.start(kPollMs);
}

QToolboxAddServerDialog::~QToolboxAddServerDialog()
{
    m_timer.stop();
}

QString QToolboxAddServerDialog::serverId() const
{
    return ovraServerId(m_addedIndex);
}

bool QToolboxAddServerDialog::inputIsValid() const
{
    // Taken as typed: a blank in a login is the operator's to keep.
    return !m_address->text().isEmpty() && !m_login->text().isEmpty() && !m_password->text().isEmpty()
           && m_port->text().toInt() != 0;
}

void QToolboxAddServerDialog::onOkClicked()
{
    if (!inputIsValid()) {
        QMessageBox::critical(this, tr("Error"), tr("Incorrect address, port, login or password !"), QMessageBox::Ok);
        return;
    }
    // The dialog may be let go while the command waits (its toolbox goes).
    const LoopGuard loop(this);
    // The previous index is passed back in and the result replaces it; -1 means the add failed.
    m_addedIndex = addOvraServer(m_root, this, m_addedIndex, m_address->text(), m_port->text().toInt(),
                                 m_login->text(), m_password->text());
    // The dialog may be gone here, so no member is touched.
    if (!loop.ownerAlive())
        return;
    if (m_addedIndex == -1) {
        QMessageBox::critical(this, tr("Error"), tr("Adding new server failed !"), QMessageBox::Ok);
        // The error box runs its own event loop, so the check is repeated before reject.
        if (loop.ownerAlive())
            reject();
        return;
    }
    // The server is only added at this point; the dialog stays open until onTimer sees it
    // attached.
    m_info->setText(tr("Connecting to %1. Please wait ...").arg(m_address->text()));
}

void QToolboxAddServerDialog::onTimer()
{
    if (m_addedIndex == -1 || !m_root)
        return;
    QIfPtr<IfObjectProxy> proxy = queryCoreObject<IfObjectProxy>(m_root->app(), serverId());
    // Any unmet condition simply waits for the next tick. Layout creation is attempted again every
    // second until it succeeds once the proxy is attached.
    if (!proxy || !proxy->isAttached() || !createOvraCameraLayouts(m_root, serverId()))
        return;
    m_info->setText(tr("Connected !"));
    // Stopped before accept so that no further tick can run a second accept.
    m_timer.stop();
    accept();
}

void QToolboxAddServerDialog::onCancelClicked()
{
    reject();
}

void runServerWizard(KovInterface* root, QWidget* parent)
{
    // Without a window of its own the wizard is about the connection: its
    // dialog and question close, answered no, when the connection ends.
    QConnectionManager* connection = root ? root->connection() : nullptr;
    QObject* session = connection ? connection->session() : nullptr;
    // The owner falls back from parent to the connection's session, then to root if it is a
    // QObject.
    QObject* owner = parent ? static_cast<QObject*>(parent) : session ? session : dynamic_cast<QObject*>(root);
    for (;;) {
        QString added;
        {
            // Scoped so the dialog is destroyed before the follow-up question is shown.
            QToolboxAddServerDialog dialog(root, parent);
            const LoopGuard loop(owner, &dialog);
            dialog.exec();
            if (!loop.ownerAlive())
                return;
            added = dialog.serverId();
        }
        // An empty server id ends the wizard.
        if (added.isEmpty())
            return;
        // The parent may go while the question runs, and the question with it.
        QPointer<QMessageBox> question(makeAnotherServerQuestion(parent));
        const LoopGuard loop(owner, question);
        const int answer = question->exec();
        delete question;
        // Only a Yes, with the owner still alive, loops back to a fresh dialog.
        if (answer != QMessageBox::Yes || !loop.ownerAlive())
            return;
    }
}

QMessageBox* makeAnotherServerQuestion(QWidget* parent)
{
    auto* question = new QMessageBox(QMessageBox::Question,
                                     QCoreApplication::translate("QToolboxAddServerDialog", "Connection wizard"),
                                     QCoreApplication::translate("QToolboxAddServerDialog",
                                                                 "Server added. Do you want to add another server ?"),
                                     QMessageBox::Yes | QMessageBox::No, parent);
    question->setDefaultButton(static_cast<QPushButton*>(nullptr));
    return question;
}
