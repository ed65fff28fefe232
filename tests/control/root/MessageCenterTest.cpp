// The message center's queue: priority messages stand after the others, the
// current message is the last one, at most 100 are kept, every change of the
// connection state empties the queue, and each queued action is deleted
// exactly once, when the last entry holding it goes.
#include "QMessageCenter.h"

#include <QAction>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The text of a message without its time stamp.
QString bodyOf(const QString& text)
{
    // The pattern strips only a leading "<b>hh:mm:ss</b> : " stamp. Being a static local, it is
    // built once and shared by every call.
    static const QRegularExpression stamp(QStringLiteral("^<b>\\d\\d:\\d\\d:\\d\\d</b> : "));
    // remove() changes the string it is called on, so the const argument is copied first.
    QString body = text;
    return body.remove(stamp);
}

// Drops every message from the current one down, collecting their bodies.
QStringList drain(QMessageCenter& center)
{
    QStringList bodies;
    // The loop ends only when nextMessage() removes the current message each time. The bodies come
    // out in the order they became current.
    while (center.messageCount() > 0) {
        bodies << bodyOf(center.currentMessage());
        center.nextMessage();
    }
    return bodies;
}

TEST(QMessageCenter, ShowsPriorityMessagesFirstAndNewerBeforeOlder)
{
    // Each row: messages shown in order ("!" marks priority); the order in
    // which they become current.
    const struct
    {
        QStringList shown;
        QStringList current;
    } cases[] = {
        {{"A", "B", "C"}, {"C", "B", "A"}},
        {{"A", "B", "!P", "C"}, {"P", "C", "B", "A"}},
        {{"!P", "!Q", "A"}, {"Q", "P", "A"}},
        {{"!P", "A", "!Q", "B"}, {"Q", "P", "B", "A"}},
        {{"A"}, {"A"}},
    };
    // Trace of the fourth row: the plain messages A and B stand below the priority ones P and Q,
    // and the newest of each group is nearer the top. So the current order is Q P B A.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.join(' ').toStdString());
        QMessageCenter center;
        for (const QString& message : c.shown) {
            const bool priority = message.startsWith('!');
            // The "!" is cut off with mid(1), so the compared body is "P", not "!P". The empty
            // second argument means no action name.
            center.show(priority ? message.mid(1) : message, QString(), priority);
        }
        // Every case stays far below the limit of 100, so nothing is dropped and the count equals
        // the number shown.
        EXPECT_EQ(c.shown.size(), center.messageCount());
        EXPECT_EQ(c.current, drain(center));
    }
}

TEST(QMessageCenter, StampsEachMessageWithTheTime)
{
    QMessageCenter center;
    QSignalSpy current(&center, &QMessageCenter::currentMessageChanged);
    QSignalSpy count(&center, &QMessageCenter::messageCountChanged);
    center.show("door open");
    EXPECT_TRUE(QRegularExpression("^<b>\\d\\d:\\d\\d:\\d\\d</b> : door open$").match(center.currentMessage()).hasMatch())
        << center.currentMessage().toStdString();
    // An empty text is still stamped, and its body becomes "(empty message)".
    center.show(QString());
    EXPECT_EQ("(empty message)", bodyOf(center.currentMessage()));
    // Each of the two plain messages became current when shown, so the current-message signal
    // fired once for each.
    ASSERT_EQ(2, current.size());
    EXPECT_EQ(center.currentMessage(), current.last().at(0).toString());
    // The count signal carries the new size, not the change.
    EXPECT_EQ(2, count.last().at(0).toInt());
}

TEST(QMessageCenter, SignalsOnlyAMessageThatBecomesCurrent)
{
    QMessageCenter center;
    // The priority message is shown before the spies attach, so its signals are not counted.
    center.show("P", QString(), true);
    QSignalSpy current(&center, &QMessageCenter::currentMessageChanged);
    QSignalSpy count(&center, &QMessageCenter::messageCountChanged);
    // A plain message stands below the priority one, so it does not become current. Only the count
    // changes, from 1 to 2.
    center.show("A");
    EXPECT_EQ(0, current.size());
    ASSERT_EQ(1, count.size());
    EXPECT_EQ(2, count.first().at(0).toInt());
    // Q is a newer priority message, so it goes on top and becomes current.
    center.show("Q", "", true);
    EXPECT_EQ(1, current.size());
    EXPECT_EQ("Q", bodyOf(current.first().at(0).toString()));
}

TEST(QMessageCenter, KeepsAHundredAndDropsTheOldestWithItsAction)
{
    QMessageCenter center;
    // QPointer turns null once the action is deleted, which is how the test sees the center delete
    // it.
    QPointer<QAction> oldest = new QAction(nullptr);
    center.show("m0", oldest.data(), false);
    for (int i = 1; i < 100; ++i)
        center.show(QString("m%1").arg(i));
    ASSERT_EQ(100, center.messageCount());

    QSignalSpy current(&center, &QMessageCenter::currentMessageChanged);
    QSignalSpy count(&center, &QMessageCenter::messageCountChanged);
    auto* newest = new QAction(nullptr);
    // The 101st message pushes out m0 and deletes m0's action. The count stays at 100 but is still
    // signalled once.
    center.show("m100", newest, false);
    EXPECT_EQ(100, center.messageCount());
    EXPECT_TRUE(oldest.isNull());
    ASSERT_EQ(1, count.size());
    EXPECT_EQ(100, count.first().at(0).toInt());
    ASSERT_EQ(1, current.size());
    EXPECT_EQ("m100", bodyOf(current.first().at(0).toString()));
    EXPECT_EQ(newest, current.first().at(1).value<QAction*>());
    // The center takes the action as its child.
    EXPECT_EQ(&center, newest->parent());
    const QStringList bodies = drain(center);
    // With m0 gone, the oldest message left is m1.
    EXPECT_EQ("m1", bodies.last());
    EXPECT_EQ("m100", bodies.first());
}

TEST(QMessageCenter, NextMessageOnAnEmptyQueueStillSignals)
{
    QMessageCenter center;
    QSignalSpy current(&center, &QMessageCenter::currentMessageChanged);
    QSignalSpy count(&center, &QMessageCenter::messageCountChanged);
    // Even with nothing to drop, both signals fire: the count is 0, the text is empty and the
    // action is null.
    center.nextMessage();
    ASSERT_EQ(1, count.size());
    EXPECT_EQ(0, count.first().at(0).toInt());
    ASSERT_EQ(1, current.size());
    EXPECT_TRUE(current.first().at(0).toString().isEmpty());
    EXPECT_EQ(nullptr, current.first().at(1).value<QAction*>());

    // Clearing an already empty queue emits nothing, so both spies keep one entry.
    center.clear();
    EXPECT_EQ(1, count.size());
    EXPECT_EQ(1, current.size());
    EXPECT_EQ(nullptr, center.currentAction());
    EXPECT_TRUE(center.currentMessage().isEmpty());
}

TEST(QMessageCenter, DeletesAnActionWhenTheLastEntryHoldingItGoes)
{
    QMessageCenter center;
    // Two entries hold this action, so it must survive until both have gone.
    QPointer<QAction> shared = new QAction(nullptr);
    QPointer<QAction> own = new QAction(nullptr);
    center.show("first", shared.data(), false);
    center.show("second", shared.data(), false);
    center.show("third", own.data(), false);

    // The current message's action goes only after the signal that shows the
    // next message.
    bool aliveWhenSignalled = false;
    // Runs during the signal and records whether the action of the dropped "third" still exists at
    // that moment.
    QObject::connect(&center, &QMessageCenter::currentMessageChanged,
                     [&] { aliveWhenSignalled = !own.isNull(); });
    center.nextMessage();
    EXPECT_TRUE(aliveWhenSignalled);
    EXPECT_TRUE(own.isNull());

    // Both remaining messages keep their button.
    EXPECT_EQ(shared.data(), center.currentAction());
    // This drops "second"; "first" still holds the shared action, so it stays.
    center.nextMessage();
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(shared.data(), center.currentAction());
    // The last holder goes, so the shared action is deleted.
    center.nextMessage();
    EXPECT_TRUE(shared.isNull());

    // Clearing deletes a shared action once too.
    QPointer<QAction> again = new QAction(nullptr);
    center.show("a", again.data(), false);
    // The same action sits in one plain and one priority entry, so its two holders stand in
    // different parts of the queue.
    center.show("b", again.data(), true);
    center.clear();
    EXPECT_TRUE(again.isNull());
}

// Stands in for the connection manager: both of its state signals.
class StateConnectionSource : public QObject
{
    Q_OBJECT

public:
    // Q_ENUM registers the enum with the meta-object system, so the State overload of the signal
    // can carry it.
    enum State { Disconnected, Connecting, Connected, Disconnecting };
    Q_ENUM(State)

signals:
    // Both overloads share one name. The test below shows that only the State one empties the
    // queue.
    void connectionStateChanged(bool connected);
    void connectionStateChanged(StateConnectionSource::State state);
};

TEST(QMessageCenter, EmptiesOnEveryChangeOfTheConnectionState)
{
    StateConnectionSource source;
    QMessageCenter center;
    // Before init() the source is not followed, so the messages shown earlier in other tests are
    // never cleared this way.
    center.init(&source);
    QPointer<QAction> action = new QAction(nullptr);
    center.show("A", action.data(), false);
    center.show("B");
    center.show("P", QString(), true);

    QSignalSpy current(&center, &QMessageCenter::currentMessageChanged);
    QSignalSpy count(&center, &QMessageCenter::messageCountChanged);
    // Connecting clears all three messages and deletes A's action, with one signal of each kind.
    emit source.connectionStateChanged(StateConnectionSource::Connecting);
    EXPECT_EQ(0, center.messageCount());
    EXPECT_TRUE(action.isNull());
    ASSERT_EQ(1, count.size());
    EXPECT_EQ(0, count.first().at(0).toInt());
    ASSERT_EQ(1, current.size());
    EXPECT_TRUE(current.first().at(0).toString().isEmpty());

    // The bool companion fires on the same changes: it is not followed, and
    // an empty queue emits nothing.
    center.show("C");
    // The bool overload leaves C in place.
    emit source.connectionStateChanged(true);
    EXPECT_EQ(1, center.messageCount());
    count.clear();
    current.clear();
    // The first change empties the queue and signals; the second finds it empty and emits nothing,
    // so each spy ends with exactly one entry.
    emit source.connectionStateChanged(StateConnectionSource::Connected);
    emit source.connectionStateChanged(StateConnectionSource::Disconnecting);
    EXPECT_EQ(1, count.size());
    EXPECT_EQ(1, current.size());
}

TEST(QMessageCenter, PublishesItsSlotsAndSignalsInOrder)
{
    QMessageCenter center;
    const QMetaObject* meta = center.metaObject();
    QStringList members;
    // methodOffset() skips the inherited QObject members, so only the class's own signals and
    // slots are listed, in declaration order.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        members << QString::fromLatin1(meta->method(i).methodSignature());
    // The three show() entries are the overloads that moc makes for default arguments, longest
    // first.
    EXPECT_EQ((QStringList{"currentMessageChanged(QString,QAction*)", "messageCountChanged(int)",
                           "show(QString,QString,bool)", "show(QString,QString)", "show(QString)", "messageCount()",
                           "currentAction()", "currentMessage()", "nextMessage()", "clear()"}),
              members);
    // qt_metacast answers both the interface's IID string and its class name.
    EXPECT_NE(nullptr, center.qt_metacast("com.ordex.Kov.MessageCenterInterface/1.0"));
    EXPECT_NE(nullptr, center.qt_metacast("MessageCenterInterface"));
    // The class adds no properties of its own.
    EXPECT_EQ(0, meta->propertyCount() - meta->propertyOffset());
}

} // namespace

#include "MessageCenterTest.moc"
