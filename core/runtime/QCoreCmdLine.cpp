#include "QCoreCmdLine.h"

#include "QCheckedSettings.h"
#include "QueryAnswer.h"

namespace {

QString nameFromWide(const wchar_t* name)
{
    return QString::fromWCharArray(name);
}

} // namespace

QCoreCmdLine::QCoreCmdLine(const QString& applicationDirectory, const QStringList& arguments)
    : m_applicationDirectory(applicationDirectory)
    , m_arguments(arguments)
{
}

QCoreCmdLine::~QCoreCmdLine() = default;

bool QCoreCmdLine::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfCmdLine::IID)
        return QueryAnswer::give<IfCmdLine>(out, this);
    return QueryAnswer::refuse(out);
}

void QCoreCmdLine::load()
{
    readIniFile();
    parseArguments();
}

bool QCoreCmdLine::contains(const QString& name)
{
    return m_options.contains(name);
}

bool QCoreCmdLine::contains(const wchar_t* name)
{
    return name && m_options.contains(nameFromWide(name));
}

QVariant QCoreCmdLine::value(const QString& name, const QVariant& defaultValue)
{
    const auto it = m_options.constFind(name);
    return it == m_options.constEnd() ? defaultValue : it->value;
}

const wchar_t* QCoreCmdLine::value(const wchar_t* name)
{
    if (!name)
        return nullptr;
    const auto it = m_options.constFind(nameFromWide(name));
    return it == m_options.constEnd() ? nullptr : it->text.c_str();
}

void QCoreCmdLine::readIniFile()
{
    // A missing or unreadable file simply lists no keys.
    QCheckedSettings file(m_applicationDirectory + "/core.ini");
    file.beginGroup(QStringLiteral("CORE"));
    for (const QString& key : file.childKeys())
        store(key, file.value(key));
    file.endGroup();
}

void QCoreCmdLine::parseArguments()
{
    // The first argument is the program path and is never looked at. A value
    // that follows no option name lands under the empty name; an option name
    // followed by another option (or by nothing) is present with an empty value.
    QString pending;
    for (int i = 1; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments.at(i);
        if (argument.startsWith(QLatin1Char('-'))) {
            if (!pending.isEmpty())
                store(pending, QString(""));
            pending = argument.mid(1);
        } else {
            store(pending, argument);
            pending.clear();
        }
    }
    if (!pending.isEmpty())
        store(pending, QString(""));
}

void QCoreCmdLine::store(const QString& name, const QVariant& value)
{
    Entry& entry = m_options[name];
    entry.value = value;
    entry.text = textOf(value);
}

std::wstring QCoreCmdLine::textOf(const QVariant& value)
{
    // An unquoted file value with commas reads as a list; its text joins the
    // parts the way the file wrote them.
    const QString text = value.userType() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    return text.toStdWString();
}
