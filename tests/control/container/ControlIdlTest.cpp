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
    const int start = idl.indexOf(heading + '\n');
    if (start < 0)
        return QString();
    return idl.mid(start, idl.indexOf("\t};", start) - start);
}

// The published members of a block: its lines that carry an id.
QStringList members(const QString& text)
{
    QStringList found;
    static const QRegularExpression member(QStringLiteral("^\\t\\t\\[id\\(\\d+\\)[^\\]]*\\] (.*);$"));
    for (const QString& line : text.split('\n')) {
        const QRegularExpressionMatch match = member.match(line);
        if (match.hasMatch())
            found << match.captured(1);
    }
    return found;
}

class ControlIdlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.load()) << m_server.errorString().toStdString();
        QAxIdlWriter writer(*m_server.factory());
        m_idl = writer.write();
        ASSERT_FALSE(m_idl.isEmpty()) << writer.errorString().toStdString();
    }

    QAxServerLibrary m_server{QFileInfo(QStringLiteral(KOV_APP_DIR "/libKOVViewerControl.so")).canonicalFilePath()};
    QString m_idl;
};

TEST_F(ControlIdlTest, NamesTheTypeLibrary)
{
    EXPECT_TRUE(m_idl.contains("\tuuid(4C3615B1-9C3E-4C30-9A14-D84ADBB27E94),\n\tversion(1.0),\n\tlcid(0x409),"))
        << m_idl.left(600).toStdString();
    EXPECT_TRUE(m_idl.contains("library kovviewercontrolLib\n{"));
    EXPECT_TRUE(m_idl.contains("\t\tcontrol,\n\t\thelpstring(\"KOVViewerControl Class\"),\n"
                               "\t\tuuid(6EE2ACF1-8495-4738-8160-4176DA150EA5)\n\t]\n\tcoclass KOVViewerControl\n"));
    for (const char* type : {"QMessageCenter", "QKov", "QAppLog"})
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
    EXPECT_FALSE(control.contains("deleteLater"));
    EXPECT_FALSE(control.contains("objectName"));
    EXPECT_TRUE(block(m_idl, "dispinterface IKOVViewerControlEvents").contains("customContextMenuRequested("));
}

TEST_F(ControlIdlTest, PublishesTheTypesWithTheirOwnMembersOnly)
{
    EXPECT_EQ((QStringList{"void show([in] BSTR message, [in] BSTR action, [in] VARIANT_BOOL priority)",
                           "void show([in] BSTR message, [in] BSTR action)", "void show([in] BSTR message)",
                           "int messageCount()", "IDispatch* currentAction()", "BSTR currentMessage()",
                           "void nextMessage()", "void clear()"}),
              members(block(m_idl, "dispinterface IQMessageCenter")));
    EXPECT_EQ((QStringList{"void currentMessageChanged([in] BSTR message, [in] IDispatch* action)",
                           "void messageCountChanged([in] int count)"}),
              members(block(m_idl, "dispinterface IQMessageCenterEvents")));

    const QStringList log = members(block(m_idl, "dispinterface IQAppLog"));
    EXPECT_EQ(8, log.size()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("void write([in] BSTR message, [in] BSTR id, [in] BSTR address)"));
    EXPECT_TRUE(members(block(m_idl, "dispinterface IQAppLogEvents")).isEmpty());

    const QString root = block(m_idl, "dispinterface IQKov");
    for (const char* member : {"readonly] IDispatch* log;", "readonly] IDispatch* archive;",
                               "readonly] IDispatch* connection;", "] IQMessageCenter* message();"})
        EXPECT_TRUE(root.contains(member)) << member << "\n" << root.toStdString();
    EXPECT_FALSE(root.contains("onConnectionStateChanged"));
    EXPECT_FALSE(root.contains("showServerWizard"));
    EXPECT_EQ(4, members(block(m_idl, "dispinterface IQKovEvents")).size());
}

} // namespace
