// The in-process message of a viewer's wanted direct stream size: what it
// answers.

#include "IfMsg.h"
#include "QIfPtr.h"
#include "QOvraSetVideoSizeMsg.h"

#include <gtest/gtest.h>

TEST(OvraSetVideoSizeMsg, AnswersItsOwnInterfaceAndTheMessageBasesOnly)
{
    QIfPtr<IfOvraSetVideoSizeMsg> message;
    message.reset(new QOvraSetVideoSizeMsg);
    EXPECT_STREQ("OvraSetVideoSizeMsg", message->name());
    EXPECT_EQ(IID_IfOvraSetVideoSizeMsg, *message->iid());
    EXPECT_FALSE(message->isCommand());

    for (const Uuid* id : {&IID_IfOvraSetVideoSizeMsg, &IID_IfMsgBase, &IID_IfUnknownObject}) {
        void* out = nullptr;
        ASSERT_TRUE(message->query(*id, &out));
        static_cast<IfUnknownObject*>(out)->decRef();
    }
    // No serialised form: it is no IfMsg.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(message->query(IID_IfMsg, &out));
    EXPECT_EQ(nullptr, out);
}
