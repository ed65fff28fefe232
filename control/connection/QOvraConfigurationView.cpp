/*
 * Builds and drives the page that edits core's list of recording servers. The constructor lays out
 * a header and a scroll area whose m_rowLayout holds one QServerInfoView per entry. It also finds
 * the object proxy named by the page name, hooks the parent's apply signal and loads the list
 * through initView. setServers grows or shrinks m_rows and writes the list at once through
 * applyChanges, which first checks every filled row's port with firstBadPort. A QBasicTimer drives
 * timerEvent, which keeps at most one state request in m_pending and copies its answer into the
 * rows' state labels.
 */
#include "QOvraConfigurationView.h"

#include "CmdLineInterface.h"
#include "CoreMessage.h"
#include "CoreObject.h"
#include "GlobalSettingsInterface.h"
#include "IfObjectProxy.h"
#include "IfOvraMessages.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QCmdDialog.h"
#include "QServerInfoView.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// The upper bound of the server-count dialog when no command-line value is available.
constexpr int kDefaultMaxServers = 99;
// The state poll shares one second among the rows, but never ticks faster
// than this: with more than 1000 rows the share would be a 0 ms busy timer.
constexpr int OvraPagePollFloorMs = 10;

// A maxWidth of 0 or less leaves the label free to stretch, as the address column does.
QLabel* headerLabel(QWidget* parent, const char* name, const QString& text, int maxWidth)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    if (maxWidth > 0)
        label->setMaximumWidth(maxWidth);
    return label;
}

} // namespace

QOvraConfigurationView::QOvraConfigurationView(KovInterface* root, const QString& name, LocalSettingsInterface* local,
                                               GlobalSettingsInterface* global, const QVariantHash& /*context*/,
                                               QWidget* parent)
    : QWidget(parent)
    , m_root(root)
{
    setWindowTitle(QStringLiteral("QOvraConfigurationView"));
    resize(796, 550);
    setMinimumWidth(620);

    auto* change = new QPushButton(tr("Change number of servers ..."), this);
    change->setObjectName(QStringLiteral("pushButton"));
    change->setFlat(false);
    auto* top = new QHBoxLayout;
    top->addWidget(change);
    top->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->resize(777, 500);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    QLabel* number = headerLabel(contents, "label", QString(), 20);
    number->setMinimumWidth(30);
    header->addWidget(number);
    header->addWidget(headerLabel(contents, "label_2", tr("Server address"), 0));
    // The header's width caps match the row fields in QServerInfoView (port 70, login and password
    // 200), so the columns line up.
    header->addWidget(headerLabel(contents, "label_3", tr("Port"), 70));
    header->addWidget(headerLabel(contents, "label_4", tr("Login"), 200));
    header->addWidget(headerLabel(contents, "label_5", tr("Password"), 200));
    QLabel* state = headerLabel(contents, "label_6", QString(), 0);
    state->setMinimumWidth(60);
    header->addWidget(state);

    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setObjectName(QStringLiteral("serverInfoLayout"));
    m_rowLayout->setSpacing(6);
    m_rowLayout->addLayout(header);

    auto* hint = new QLabel(tr("*) To remove server just set all its fields empty."), contents);
    hint->setObjectName(QStringLiteral("label_7"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->addLayout(m_rowLayout);
    contentsLayout->addStretch();
    contentsLayout->addWidget(hint);
    scroll->setWidget(contents);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll);

    connect(change, &QPushButton::clicked, this, &QOvraConfigurationView::setServers);

    // The page keeps nothing in settings.
    delete local;
    delete global;

    // The proxy name drops the first dot-separated section of the page name, so "page.ovra.list"
    // would give "ovra.list".
    if (m_root)
        m_proxy = queryCoreObject<IfObjectProxy>(m_root->app(), name.section(QLatin1Char('.'), 1, -1));

    if (parent) {
        parent->setProperty("applyButton", true);
        // The string-based connect is checked only at run time, against whatever signal the parent
        // declares.
        connect(parent, SIGNAL(apply()), this, SLOT(applyChanges()));
    }
    initView();
}

QOvraConfigurationView::~QOvraConfigurationView()
{
    // A state request still in flight is cancelled before the proxy it was sent through is
    // released.
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
    m_proxy.reset();
    m_poll.stop();
}

QServerInfoView* QOvraConfigurationView::appendRow()
{
    auto* row = new QServerInfoView(this);
    // The label counts from 1, so a page that holds 3 rows numbers the new one 4.
    row->numberLabel()->setText(QString::number(m_rows.size() + 1));
    m_rowLayout->addWidget(row);
    m_rows.append(row);
    return row;
}

void QOvraConfigurationView::restartPoll()
{
    m_poll.stop();
    if (!m_rows.isEmpty())
        m_poll.start(qMax(1000 / int(m_rows.size()), OvraPagePollFloorMs), this);
}

void QOvraConfigurationView::initView()
{
    // Without an attached proxy the page clears its rows and stops polling instead of loading
    // anything.
    if (!m_proxy || !m_proxy->isAttached()) {
        qDeleteAll(m_rows);
        m_rows.clear();
        m_poll.stop();
        return;
    }
    QIfPtr<IfGetOvraServerList> command = makeCoreMessage<IfGetOvraServerList>(m_root->app(), "GetOvraServerList");
    if (!command)
        return;
    m_proxy->send(command.get());
    // When run reports failure, no rows are added and the poll is not restarted.
    if (!QCmdDialog::run(command.get(), this))
        return;
    for (const QOvraServerItem& item : cmdResponse(command.get())->serverList.servers) {
        QServerInfoView* row = appendRow();
        row->setTexts(item.address, item.login, item.password);
        // The port passes through quint16, so a value outside 0..65535 shows only its low 16 bits;
        // 65537 would show as 1.
        row->portField()->setText(QString::number(quint16(item.port)));
    }
    restartPoll();
}

void QOvraConfigurationView::setServers()
{
    const int max = m_root && m_root->cmdLine()
                        ? m_root->cmdLine()->value(QStringLiteral("maxOvraServerCount"), kDefaultMaxServers).toInt()
                        : kDefaultMaxServers;
    bool ok = false;
    // The modal dialog's event loop may delete the page, and ownerAlive() tells afterwards whether
    // it still exists.
    const LoopGuard loop(this);
    const int count = QInputDialog::getInt(this, tr("Ovrascope servers"), tr("Number of servers : "), m_rows.size(),
                                           0, max, 1, &ok);
    if (!ok || !loop.ownerAlive())
        return;
    // Growing appends empty rows and shrinking deletes from the end: going from 5 to 3 drops rows
    // 4 and 5 with their data, and the numbering stays contiguous.
    while (m_rows.size() < count)
        appendRow();
    while (m_rows.size() > count)
        delete m_rows.takeLast();
    // The new count is written at once, without waiting for Apply. applyChanges can open its own
    // modal boxes, so the page is checked again before the poll restarts.
    applyChanges();
    if (loop.ownerAlive())
        restartPoll();
}

int QOvraConfigurationView::firstBadPort() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QServerInfoView* row = m_rows.at(i);
        // Rows with address, login and password all empty stand for removed entries, so their port
        // is not checked.
        if (row->address().isEmpty() && row->login().isEmpty() && row->password().isEmpty())
            continue;
        bool ok = false;
        const int port = row->portField()->text().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return i;
    }
    return -1;
}

void QOvraConfigurationView::applyChanges()
{
    if (!m_proxy || !m_proxy->isAttached())
        return;
    // A port cut to its low bits would point the server's entry at some
    // other port without a word; the operator mends it first.
    const int bad = firstBadPort();
    if (bad >= 0) {
        const LoopGuard loop(this);
        QMessageBox::critical(this, tr("Error"), tr("Incorrect port of server %1 !").arg(bad + 1), QMessageBox::Ok);
        return;
    }
    QIfPtr<IfSetOvraServerList> command = makeCoreMessage<IfSetOvraServerList>(m_root->app(), "SetOvraServerList");
    if (!command)
        return;
    QList<QOvraServerItem>& items = cmdRequest(command.get())->serverList.servers;
    // Every row is sent in display order, blank ones included, so an emptied row reaches the
    // server as an entry with all its fields empty.
    for (const QServerInfoView* row : qAsConst(m_rows)) {
        QOvraServerItem item;
        item.address = row->address();
        // A blank row's port text may not parse, and toInt then gives 0.
        item.port = int(quint16(row->portField()->text().toInt()));
        item.login = row->login();
        item.password = row->password();
        items.append(item);
    }
    m_proxy->send(command.get());
    QCmdDialog::run(command.get(), this);
}

void QOvraConfigurationView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_poll.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A request that is still running is left alone, so only one is ever out. A failed request is
    // dropped without touching the labels.
    if (m_pending && m_pending->isDone()) {
        if (m_pending->isSucceeded()) {
            const QStringList& states = cmdResponse(m_pending.get())->serverStates;
            // States are matched to rows by position; 3 states for 5 rows update rows 1 to 3 only.
            for (int i = 0; i < m_rows.size() && i < states.size(); ++i)
                m_rows.at(i)->stateLabel()->setText(states.at(i));
        }
        m_pending.reset();
    }
    // The next request goes out on the same tick the last answer is taken, and its reply is read
    // on a later tick.
    if (!m_pending && m_proxy && !m_rows.isEmpty()) {
        m_pending = makeCoreMessage<IfGetOvraServerStates>(m_root->app(), "GetOvraServerStates");
        if (m_pending)
            m_proxy->send(m_pending.get());
    }
}
