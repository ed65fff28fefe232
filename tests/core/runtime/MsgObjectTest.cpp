/*
 * Exercises message and command objects made by QIoAllocator, through their interfaces only. It
 * checks which interface identifiers each object answers in query and how references are counted
 * from create to the last decRef. It also checks that new records start empty and that a filled
 * record, written in binary or in either XML form, reads back the same into a fresh object.
 * allocate returns each object with the single reference that create hands out; a test either
 * drops it with decRef or gives it to QIfPtr::adopt. expectAnswers runs query over a table of
 * identifiers and gives back each reference a successful query adds.
 */
#include "MsgTestTypes.h"

#include "IfIoAllocator.h"
#include "QIfPtr.h"
#include "QMsgBinStream.h"
#include "QMsgXmlStream.h"

#include <gtest/gtest.h>

using namespace msgtest;

namespace {

// Creates one object through an allocator that ends with this function and casts the void* it
// wrote to the interface type; the tests go on using the object after the allocator is gone.
template <class T>
typename T::Interface* allocate()
{
    QIoAllocator<T> allocator;
    void* out = nullptr;
    EXPECT_TRUE(allocator.create(&out));
    return static_cast<typename T::Interface*>(out);
}

// One row for expectAnswers: a label for the failure trace, the identifier to ask for, and whether
// the object must answer it.
struct Answer
{
    const char* name;
    // Held by reference, so each row must name an identifier that outlives the table, as the IID
    // constants used here do.
    const Uuid& id;
    bool answered;
};

// Asks `object` for each identifier: answered ones come back as the object
// itself with one more reference, the others as null.
void expectAnswers(IfMsgBase* object, const std::vector<Answer>& answers)
{
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        // out starts as a non-null marker, so a refused query is seen to write null rather than
        // just leave out untouched.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(object->query(answer.id, &out), answer.answered);
        if (answer.answered) {
            EXPECT_EQ(out, static_cast<void*>(object));
            // A result of 1 shows that query added exactly one reference to the one the caller
            // already holds.
            EXPECT_EQ(object->decRef(), 1); // the query's reference
        } else {
            EXPECT_EQ(out, nullptr);
        }
        // Even an identifier the object answers is refused when there is no out pointer to receive
        // it.
        EXPECT_FALSE(object->query(answer.id, nullptr));
    }
}

} // namespace

// A message answers its own identifier and the IfMsg chain, but none of the command interfaces and
// not IfUnknownInterface. cancel leaves it pending.
TEST(MsgObjectTest, MessageAnswersItsOwnIdIfMsgIfMsgBaseAndIfUnknownObject)
{
    IfPtzMoveMsg* message = allocate<QPtzMoveMsg>();
    expectAnswers(message, {{"own", IID_IfPtzMoveMsg, true},
                            {"IfMsg", IfMsg::IID, true},
                            {"IfMsgBase", IfMsgBase::IID, true},
                            {"IfUnknownObject", IfUnknownObject::IID, true},
                            {"IfUnknownInterface", IfUnknownInterface::IID, false},
                            {"IfCmd", IfCmd::IID, false},
                            {"IfCmdBase", IfCmdBase::IID, false},
                            {"another message", IID_IfSeekMsg, false}});
    EXPECT_EQ(*message->iid(), IID_IfPtzMoveMsg);
    EXPECT_STREQ(message->name(), "PtzMoveMsg");
    EXPECT_FALSE(message->isCommand());
    EXPECT_TRUE(message->isPending());
    message->cancel();
    EXPECT_TRUE(message->isPending());
    // 0 means create's reference was the last one, so the object is released here.
    EXPECT_EQ(message->decRef(), 0);
}

// The command mirror of the message test: it answers IfCmd and IfCmdBase in place of IfMsg, and
// starts in the Pending state.
TEST(MsgObjectTest, CommandAnswersItsOwnIdIfCmdIfCmdBaseIfMsgBaseAndIfUnknownObject)
{
    IfGetSchedulerTasks* command = allocate<QGetSchedulerTasks>();
    expectAnswers(command, {{"own", msgtest::IID_IfGetSchedulerTasks, true},
                            {"IfCmd", IfCmd::IID, true},
                            {"IfCmdBase", IfCmdBase::IID, true},
                            {"IfMsgBase", IfMsgBase::IID, true},
                            {"IfUnknownObject", IfUnknownObject::IID, true},
                            {"IfUnknownInterface", IfUnknownInterface::IID, false},
                            {"IfMsg", IfMsg::IID, false},
                            {"another command", IID_IfLoginCmd, false}});
    EXPECT_EQ(*command->iid(), msgtest::IID_IfGetSchedulerTasks);
    EXPECT_STREQ(command->name(), "GetSchedulerTasks");
    EXPECT_TRUE(command->isCommand());
    EXPECT_TRUE(command->isPending());
    EXPECT_EQ(command->state(), IfCmdBase::Pending);
    EXPECT_EQ(command->decRef(), 0);
}

// A message over an interface that has only the IfMsgBase operations must
// not claim IfMsg, whose slots it does not have.
TEST(MsgObjectTest, InProcessMessageDoesNotAnswerIfMsg)
{
    QIfPtr<IfSeekMsg> message;
    // adopt takes over the reference allocate returned, so the QIfPtr is the object's only holder.
    message.adopt(allocate<QSeekMsg>());
    expectAnswers(message.get(), {{"own", IID_IfSeekMsg, true},
                                  {"IfMsgBase", IfMsgBase::IID, true},
                                  {"IfUnknownObject", IfUnknownObject::IID, true},
                                  {"IfMsg", IfMsg::IID, false},
                                  {"IfUnknownInterface", IfUnknownInterface::IID, false}});
    *message->time() = 42;
    EXPECT_EQ(*message->time(), 42);
    EXPECT_TRUE(message->isPending());
}

// The allocator lives on the stack and its queries are never balanced by decRef. It answers its
// own interface and IfUnknownInterface, but not IfUnknownObject.
TEST(MsgObjectTest, AllocatorAnswersIfIoAllocatorAndIfUnknownInterfaceWithoutCounting)
{
    QIoAllocator<QLoginCmd> allocator;
    void* out = nullptr;
    EXPECT_TRUE(allocator.query(IfIoAllocator::IID, &out));
    EXPECT_EQ(out, static_cast<IfIoAllocator*>(&allocator));
    EXPECT_TRUE(allocator.query(IfUnknownInterface::IID, &out));
    // The refusal also resets out to null, although the query before it had pointed out at the
    // allocator.
    EXPECT_FALSE(allocator.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(allocator.query(IfIoAllocator::IID, nullptr));
}

TEST(MsgObjectTest, CreateHandsOutOneReferenceAndNothingWithoutOut)
{
    QIoAllocator<QCountedCmd> allocator;
    // alive is a static count of live QCountedCmd objects, so it must be 0 before this test
    // creates any.
    ASSERT_EQ(QCountedCmd::alive, 0);
    // Without an out pointer, create fails and constructs nothing, as the unchanged count shows.
    EXPECT_FALSE(allocator.create(nullptr));
    EXPECT_EQ(QCountedCmd::alive, 0);

    void* out = nullptr;
    ASSERT_TRUE(allocator.create(&out));
    EXPECT_EQ(QCountedCmd::alive, 1);
    auto* command = static_cast<IfCountedCmd*>(out);
    IfMsgBase* base = static_cast<IfMsgBase*>(out); // what a proxy would hold
    EXPECT_EQ(*base->iid(), IID_IfCountedCmd);
    command->incRef();
    // incRef then decRef returns to 1, the single reference create handed out.
    EXPECT_EQ(command->decRef(), 1);
    EXPECT_EQ(QCountedCmd::alive, 1);
    // Releasing that last reference through the IfMsgBase view destroys the object, bringing alive
    // back to 0.
    EXPECT_EQ(base->decRef(), 0);
    EXPECT_EQ(QCountedCmd::alive, 0);
}

TEST(MsgObjectTest, NewRecordsStartEmpty)
{
    QIfPtr<IfPtzMoveMsg> message;
    message.adopt(allocate<QPtzMoveMsg>());
    EXPECT_EQ(msgBody(message.get())->panSpeed, 0);
    EXPECT_EQ(msgBody(message.get())->tiltSpeed, 0);

    QIfPtr<IfLoginCmd> command;
    command.adopt(allocate<QLoginCmd>());
    EXPECT_TRUE(cmdRequest(command.get())->address.isEmpty());
    EXPECT_EQ(cmdRequest(command.get())->port, 0);
    EXPECT_FALSE(cmdResponse(command.get())->admin);
    // Sizes of the empty records, before any field is filled.
    EXPECT_EQ(command->requestBinarySize(), 16);
    EXPECT_EQ(command->responseBinarySize(), 1);
}

// The whole road of a sender and a receiver, through the interfaces only:
// create, fill, write, create again, read, in the binary and both XML forms.
TEST(MsgObjectTest, CommandTravelsInEveryForm)
{
    QIfPtr<IfLoginCmd> sent;
    sent.adopt(allocate<QLoginCmd>());
    *cmdRequest(sent.get()) = QLoginRequest{"abc", 5000, "u", ""};
    cmdResponse(sent.get())->admin = true;

    // binary
    QByteArray request(sent->requestBinarySize(), '\0');
    // The buffer was sized from requestBinarySize of the filled record, and the stream writes into
    // it.
    QMsgBinStream out = QMsgBinStream::forWriting(request);
    ASSERT_TRUE(sent->writeRequestBinary(out));
    EXPECT_EQ(request.size(), 24);
    QByteArray response(sent->responseBinarySize(), '\0');
    QMsgBinStream responseOut = QMsgBinStream::forWriting(response);
    ASSERT_TRUE(sent->writeResponseBinary(responseOut));
    // The response record's one admin flag, set to true above, becomes a single byte.
    EXPECT_EQ(response, QByteArray("\x01", 1));

    // A separate object, so everything it reads must come from the bytes.
    QIfPtr<IfLoginCmd> received;
    received.adopt(allocate<QLoginCmd>());
    QMsgBinStream in = QMsgBinStream::forReading(request);
    ASSERT_TRUE(received->readRequestBinary(in));
    QMsgBinStream responseIn = QMsgBinStream::forReading(response);
    ASSERT_TRUE(received->readResponseBinary(responseIn));
    EXPECT_EQ(cmdRequest(received.get())->address, "abc");
    EXPECT_EQ(cmdRequest(received.get())->port, 5000);
    EXPECT_EQ(cmdRequest(received.get())->login, "u");
    EXPECT_TRUE(cmdResponse(received.get())->admin);

    // XML, plain and prefixed
    for (bool prefixed : {false, true}) {
        // Names the XML variant in any failure message inside this loop.
        SCOPED_TRACE(prefixed ? "prefixed" : "plain");
        QString text;
        QXmlStreamWriter writer(&text);
        QMsgXmlStream xmlOut;
        xmlOut.writer = &writer;
        xmlOut.prefixed = prefixed;
        sent->writeRequestXml(xmlOut);
        // Only the prefixed form opens with the namespaced element and its base declaration; the
        // plain form must not.
        EXPECT_EQ(text.startsWith("<connection_manager_messages:LoginRequest xmlns:base="), prefixed);

        QIfPtr<IfLoginCmd> fromXml;
        fromXml.adopt(allocate<QLoginCmd>());
        QXmlStreamReader reader(text);
        // The reader side has no prefixed flag: the same reading code must accept both forms.
        QMsgXmlStream xmlIn;
        xmlIn.reader = &reader;
        ASSERT_TRUE(fromXml->readRequestXml(xmlIn));
        EXPECT_EQ(cmdRequest(fromXml.get())->address, "abc");
        EXPECT_EQ(cmdRequest(fromXml.get())->port, 5000);
        // The empty password sent reads back as empty.
        EXPECT_TRUE(cmdRequest(fromXml.get())->password.isEmpty());

        QString responseText;
        QXmlStreamWriter responseWriter(&responseText);
        // xmlOut is reused with a new writer and keeps its prefixed setting for the response.
        xmlOut.writer = &responseWriter;
        sent->writeResponseXml(xmlOut);
        QXmlStreamReader responseReader(responseText);
        xmlIn.reader = &responseReader;
        ASSERT_TRUE(fromXml->readResponseXml(xmlIn));
        EXPECT_TRUE(cmdResponse(fromXml.get())->admin);
    }
}

// The message counterpart: one body record, written in binary and read back, then in both XML
// forms.
TEST(MsgObjectTest, MessageTravelsInEveryForm)
{
    QIfPtr<IfPtzMoveMsg> sent;
    sent.adopt(allocate<QPtzMoveMsg>());
    *msgBody(sent.get()) = QPtzMove{5, -3};
    QByteArray body(sent->binarySize(), '\0');
    QMsgBinStream out = QMsgBinStream::forWriting(body);
    ASSERT_TRUE(sent->writeBinary(out));
    // The body written in binary must match these exact bytes.
    EXPECT_EQ(body, QByteArray::fromHex("05000000fdffffff"));

    QIfPtr<IfPtzMoveMsg> received;
    received.adopt(allocate<QPtzMoveMsg>());
    QMsgBinStream in = QMsgBinStream::forReading(body);
    ASSERT_TRUE(received->readBinary(in));
    EXPECT_EQ(msgBody(received.get())->tiltSpeed, -3);

    for (bool prefixed : {false, true}) {
        QString text;
        QXmlStreamWriter writer(&text);
        QMsgXmlStream xmlOut;
        xmlOut.writer = &writer;
        xmlOut.prefixed = prefixed;
        sent->writeXml(xmlOut);
        QIfPtr<IfPtzMoveMsg> fromXml;
        fromXml.adopt(allocate<QPtzMoveMsg>());
        QXmlStreamReader reader(text);
        QMsgXmlStream xmlIn;
        xmlIn.reader = &reader;
        // Prints the XML text if reading fails, to show what was produced.
        ASSERT_TRUE(fromXml->readXml(xmlIn)) << qPrintable(text);
        EXPECT_EQ(msgBody(fromXml.get())->panSpeed, 5);
        EXPECT_EQ(msgBody(fromXml.get())->tiltSpeed, -3);
    }
}
