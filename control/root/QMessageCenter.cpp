#include "QMessageCenter.h"

#include "ActionManagerInterface.h"
#include "QKov.h"
#include "QMessageDialog.h"
#include "RetiredViews.h"

#include <QAction>
#include <QMetaMethod>
#include <QTime>
#include <QWidget>

namespace {

// The current action travels in a signal that containers and queued
// connections carry.
void registerActionType()
{
    static const int id = qRegisterMetaType<QAction*>();
    Q_UNUSED(id)
}

} // namespace

QMessageCenter::QMessageCenter(QKov* root, QObject* parent)
    : QObject(parent)
    , m_root(root)
{
    registerActionType();
}

QMessageCenter::QMessageCenter(QObject* parent)
    : QObject(parent)
{
    registerActionType();
}

QMessageCenter::~QMessageCenter()
{
    deleteDialog();
}

void QMessageCenter::init(QObject* connection)
{
    if (!m_dialog)
        m_dialog = new QMessageDialog(m_root, this, nullptr, Qt::WindowFlags());
    if (!connection)
        return;
    // The state signal, not its bool companion: that one fires on fewer
    // changes, and on the same ones as the state signal.
    const QMetaObject* meta = connection->metaObject();
    const QMetaMethod clearSlot = metaObject()->method(metaObject()->indexOfSlot("clear()"));
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == "connectionStateChanged"
            && method.parameterCount() == 1 && method.parameterType(0) != QMetaType::Bool)
            connect(connection, method, this, clearSlot);
    }
}

void QMessageCenter::deleteDialog()
{
    delete m_dialog;
    m_dialog = nullptr;
}

void QMessageCenter::show(const QString& message)
{
    show(message, QString(), false);
}

void QMessageCenter::show(const QString& message, const QString& action)
{
    show(message, action, false);
}

void QMessageCenter::show(const QString& message, const QString& actionName, bool priority)
{
    QAction* action = nullptr;
    ActionManagerInterface* manager = m_root ? m_root->actionManager() : nullptr;
    if (manager && manager->isRegistered(actionName))
        action = manager->createAction(this, actionName, QVariantHash());
    show(message, action, priority);
}

void QMessageCenter::show(const QString& message, QAction* action, bool priority)
{
    if (action)
        action->setParent(this);
    const QString body = message.isEmpty() ? tr("(empty message)") : message;
    const QString text = "<b>" + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + "</b> : " + body;

    // A message goes in front of the priority messages at the end, unless it
    // is one itself.
    int index = m_queue.size();
    if (!priority) {
        while (index > 0 && m_queue.at(index - 1).priority)
            --index;
    }
    m_queue.insert(index, Entry{text, action, priority});

    bool current = index == m_queue.size() - 1;
    while (m_queue.size() > kMaxMessages) {
        QAction* oldest = m_queue.takeFirst().action;
        releaseAction(oldest);
        // The new entry moved one place forward with the drop.
        --index;
    }
    current = current && index == m_queue.size() - 1;

    emit messageCountChanged(messageCount());
    if (current)
        emit currentMessageChanged(currentMessage(), currentAction());
}

int QMessageCenter::messageCount()
{
    return m_queue.size();
}

QAction* QMessageCenter::currentAction()
{
    return m_queue.isEmpty() ? nullptr : m_queue.last().action;
}

QString QMessageCenter::currentMessage()
{
    return m_queue.isEmpty() ? QString() : m_queue.last().text;
}

void QMessageCenter::nextMessage()
{
    QAction* dropped = m_queue.isEmpty() ? nullptr : m_queue.takeLast().action;
    emit messageCountChanged(messageCount());
    emit currentMessageChanged(currentMessage(), currentAction());
    // Only now: the pop-up showed the dropped action's button until the
    // signal above.
    releaseAction(dropped);
}

void QMessageCenter::clear()
{
    if (m_queue.isEmpty())
        return;
    while (!m_queue.isEmpty())
        releaseAction(m_queue.takeLast().action);
    emit messageCountChanged(0);
    emit currentMessageChanged(QString(), nullptr);
}

bool QMessageCenter::isQueued(const QAction* action) const
{
    for (const Entry& entry : m_queue) {
        if (entry.action == action)
            return true;
    }
    return false;
}

void QMessageCenter::releaseAction(QAction* action)
{
    // The action may be asking its question (a message's button was
    // clicked): then it goes once that has returned.
    if (action && !isQueued(action))
        RetiredViews::release(action);
}
