#include "QCmdLine.h"

#include "ApplicationFolder.h"
#include "QCheckedSettings.h"

void QCmdLine::load(const QStringList& arguments)
{
    readOptionFile();
    readArguments(arguments);
}

QVariantHash QCmdLine::options() const
{
    return m_options;
}

QVariant QCmdLine::value(const QString& name, const QVariant& defaultValue) const
{
    return m_options.value(name, defaultValue);
}

void QCmdLine::readOptionFile()
{
    // A missing file or group lists no keys.
    QCheckedSettings file(applicationFolder() + QStringLiteral("/kov.ini"));
    file.beginGroup(QStringLiteral("KOV"));
    const QStringList keys = file.childKeys();
    for (const QString& key : keys)
        m_options.insert(key, file.value(key));
}

void QCmdLine::readArguments(const QStringList& arguments)
{
    // "-name value" pairs. An argument that begins with a dash always starts a
    // new option (one dash is taken off), so a value cannot begin with one; an
    // option with no value before the next option or the end is present with
    // an empty text, and a value with no option before it lands under the
    // empty name.
    const QString present(QLatin1String(""));
    QString pending;
    for (const QString& argument : arguments.mid(1)) {
        const bool isName = argument.startsWith(QLatin1Char('-'));
        if (isName && !pending.isEmpty())
            m_options.insert(pending, present);
        if (!isName)
            m_options.insert(pending, argument);
        pending = isName ? argument.mid(1) : QString();
    }
    if (!pending.isEmpty())
        m_options.insert(pending, present);
}
