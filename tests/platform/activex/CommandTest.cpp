// The call syntax a host takes from its command line: "path.member args".
#include "QAxCommand.h"

#include <gtest/gtest.h>

namespace {

// Blanks around and between words are dropped, and dots split the first word into the target path.
// Quotes group blanks into one argument, and inside quotes a backslash escapes a quote or a
// backslash. Outside quotes a backslash stays as it is ("c\d"). Quoted and unquoted text that
// touch form one argument, and empty quotes give an empty argument.
TEST(CommandTest, ParsesTargetAndArguments)
{
    const struct
    {
        const char* text;
        QStringList target;
        QStringList arguments;
    } cases[] = {
        {"hide", {"hide"}, {}},
        {"  app.connection.connectProfile   default ", {"app", "connection", "connectProfile"}, {"default"}},
        {"add 2 3", {"add"}, {"2", "3"}},
        {"windowTitle \"Two words\"", {"windowTitle"}, {"Two words"}},
        {"windowTitle \"\"", {"windowTitle"}, {""}},
        {"x \"a \\\"q\\\" \\\\ b\" c\\d", {"x"}, {"a \"q\" \\ b", "c\\d"}},
        {"x pre\"quoted part\"post", {"x"}, {"prequoted partpost"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QAxCommand command;
        QString error;
        ASSERT_TRUE(QAxCommand::parse(c.text, &command, &error)) << error.toStdString();
        EXPECT_EQ(command.target(), c.target);
        EXPECT_EQ(command.arguments(), c.arguments);
    }
}

// A member path needs non-empty segments that do not start with a digit and contain no hyphen; an
// unclosed quote or a call that is empty or blank is refused.
TEST(CommandTest, RefusesWhatIsNoCall)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "The call is empty"},
        {"   ", "The call is empty"},
        {"title \"open", "Unterminated quote"},
        {"app..log", "is not a member path"},
        {".hide", "is not a member path"},
        {"app.", "is not a member path"},
        {"1app", "is not a member path"},
        {"app.set-title x", "is not a member path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        // A null command pointer is accepted when only the error is wanted.
        EXPECT_FALSE(QAxCommand::parse(c.text, nullptr, &error));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

} // namespace
