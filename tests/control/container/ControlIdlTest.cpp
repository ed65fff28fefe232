// The interface definition of the control library: its type library, the
// control's interface with the widget members it inherits, and the types'
// interfaces with their own members only.
#include "QAxFactory.h"
#include "QAxIdlWriter.h"
#include "QAxServerLibrary.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The text of one block, from its heading to its closing brace.
QString block(const QString& idl, const QString& heading)
{
    // Matching the heading with its newline keeps "dispinterface IQMessageCenter" from also
    // finding "dispinterface IQMessageCenterEvents", whose heading starts with the same text.
    const int start = idl.indexOf(heading + '\n');
    if (start < 0)
        return QString();
    // The block ends at the first line opening with "\t};" after the heading, and that closing
    // line itself is left out.
    return idl.mid(start, idl.indexOf("\t};", start) - start);
}

// The published members of a block: its lines that carry an id.
QStringList members(const QString& text)
{
    QStringList found;
    // A member line is two tabs, a bracketed attribute list starting with an id, a space and the
    // declaration up to its semicolon. For example, "\t\t[id(3)] int messageCount();" gives "int
    // messageCount()". Property lines with ", readonly" in their brackets match as well.
    static const QRegularExpression member(QStringLiteral("^\\t\\t\\[id\\(\\d+\\)[^\\]]*\\] (.*);$"));
    for (const QString& line : text.split('\n')) {
        const QRegularExpressionMatch match = member.match(line);
        if (match.hasMatch())
            found << match.captured(1);
    }
    return found;
}

// The members a block names but cannot publish, since a dispatch interface
// holds one member of a name: their signatures.
QStringList notPublished(const QString& text)
{
    QStringList found;
    // Cutting this prefix leaves the bare signature, so the overloads of show give
    // "show(QString,QString)" and "show(QString)".
    static const QString note = QStringLiteral("\t\t// not published, the name is taken: ");
    for (const QString& line : text.split('\n')) {
        if (line.startsWith(note))
            found << line.mid(note.size());
    }
    return found;
}

class ControlIdlTest : public ::testing::Test
{
protected:
    // The library is loaded and its interface text written anew for each test. A failed assertion
    // here stops the test before its body reads an empty m_idl.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.load()) << m_server.errorString().toStdString();
        QAxIdlWriter writer(*m_server.factory());
        m_idl = writer.write();
        ASSERT_FALSE(m_idl.isEmpty()) << writer.errorString().toStdString();
    }

    // canonicalFilePath gives an empty path when the built library is missing, so load fails in
    // SetUp and reports its error.
    QAxServerLibrary m_server{QFileInfo(QStringLiteral(KOV_APP_DIR "/libKOVViewerControl.so")).canonicalFilePath()};
    QString m_idl;
};

TEST_F(ControlIdlTest, NamesTheTypeLibrary)
{
    // The type library's header is matched with its exact tabs and line breaks, so a change of id,
    // version or locale fails here.
    EXPECT_TRUE(m_idl.contains("\tuuid(4C3615B1-9C3E-4C30-9A14-D84ADBB27E94),\n\tversion(1.0),\n\tlcid(0x409),"))
        << m_idl.left(600).toStdString();
    EXPECT_TRUE(m_idl.contains("library kovviewercontrolLib\n{"));
    EXPECT_TRUE(m_idl.contains("\t\tcontrol,\n\t\thelpstring(\"KOVViewerControl Class\"),\n"
                               "\t\tuuid(6EE2ACF1-8495-4738-8160-4176DA150EA5)\n\t]\n\tcoclass KOVViewerControl\n"));
    // Each of the four listed types must be marked noncreatable, matching the registry's refusal
    // to create them.
    for (const char* type : {"QMessageCenter", "QKov", "QAppLog", "QPtzManager"})
        EXPECT_TRUE(m_idl.contains(QString("\t\tnoncreatable,\n\t\thelpstring(\"%1 Class\"),").arg(type))) << type;
}

TEST_F(ControlIdlTest, PublishesTheControlWithItsWidgetMembers)
{
    const QString control = block(m_idl, "dispinterface IKOVViewerControl");
    ASSERT_FALSE(control.isEmpty());
    for (const char* member : {"] IQKov* app();", "] BSTR windowTitle;", "] VARIANT_BOOL enabled;",
                               "] BSTR styleSheet;", "] BSTR toolTip;", "] void hide();", "] void setFocus();",
                               "] VARIANT_BOOL close();", "] void raise();", "] void lower();"})
        EXPECT_TRUE(control.contains(member)) << member << "\n" << control.toStdString();
    // Members the control inherits from QObject stay out of its interface, while those from
    // QWidget are published.
    EXPECT_FALSE(control.contains("deleteLater"));
    EXPECT_FALSE(control.contains("objectName"));
    EXPECT_TRUE(block(m_idl, "dispinterface IKOVViewerControlEvents").contains("customContextMenuRequested("));
}

TEST_F(ControlIdlTest, PublishesTheTypesWithTheirOwnMembersOnly)
{
    // The first slot of a name is published, its overloads are noted.
    const QString center = block(m_idl, "dispinterface IQMessageCenter");
    // The lists are compared in order. Only the three-argument show is published, and its two
    // shorter overloads appear as notes.
    EXPECT_EQ((QStringList{"void show([in] BSTR message, [in] BSTR action, [in] VARIANT_BOOL priority)",
                           "int messageCount()", "IDispatch* currentAction()", "BSTR currentMessage()",
                           "void nextMessage()", "void clear()"}),
              members(center));
    EXPECT_EQ((QStringList{"show(QString,QString)", "show(QString)"}), notPublished(center));
    EXPECT_EQ((QStringList{"void currentMessageChanged([in] BSTR message, [in] IDispatch* action)",
                           "void messageCountChanged([in] int count)"}),
              members(block(m_idl, "dispinterface IQMessageCenterEvents")));

    const QString log = block(m_idl, "dispinterface IQAppLog");
    EXPECT_EQ((QStringList{"void setTrace([in] VARIANT_BOOL trace)", "VARIANT_BOOL trace()",
                           "void write([in] BSTR message)"}),
              members(log));
    EXPECT_EQ((QStringList{"write(QString,QString)", "trace(QString)", "trace(QString,QString)",
                           "write(QString,QString,QString)", "trace(QString,QString,QString)"}),
              notPublished(log));
    EXPECT_TRUE(members(block(m_idl, "dispinterface IQAppLogEvents")).isEmpty());

    // The properties come first and take their names from the accessor
    // slots of the same name.
    const QString root = block(m_idl, "dispinterface IQKov");
    // Child managers appear as read-only dispatch properties, while the app slot is a method
    // returning a VARIANT.
    for (const char* member : {"readonly] IDispatch* log;", "readonly] IDispatch* message;",
                               "readonly] IDispatch* archive;", "readonly] IDispatch* connection;",
                               "] VARIANT app();"})
        EXPECT_TRUE(root.contains(member)) << member << "\n" << root.toStdString();
    // The message() accessor is noted rather than published, since the property of that name holds
    // it.
    EXPECT_TRUE(notPublished(root).contains("message()")) << root.toStdString();
    // Fourteen read-only object properties are counted by their attribute text.
    EXPECT_EQ(14, root.count(", readonly] IDispatch* "));
    EXPECT_FALSE(root.contains("onConnectionStateChanged"));
    EXPECT_FALSE(root.contains("showServerWizard"));
    // The root publishes four events.
    EXPECT_EQ(4, members(block(m_idl, "dispinterface IQKovEvents")).size());
}

} // namespace
