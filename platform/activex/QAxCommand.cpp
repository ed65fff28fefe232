/*
 * Turns a call written as text into a member path and its argument words. parse splits the text on
 * blanks, grouping words with double quotes, and parseTarget checks that the first word is
 * identifiers joined by dots. The arguments stay strings; conversion to parameter types happens at
 * the call.
 */
#include "QAxCommand.h"

#include <QRegularExpression>

bool QAxCommand::parseTarget(const QString& target, QStringList* names, QString* error)
{
    // Every dot-separated part must match, so an empty part, as in "a..b" or a trailing dot,
    // fails.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QStringList parts = target.split('.');
    for (const QString& part : parts) {
        if (!identifier.match(part).hasMatch()) {
            if (error)
                *error = QString("\"%1\" is not a member path (names joined by \".\")").arg(target);
            return false;
        }
    }
    if (names)
        *names = parts;
    return true;
}

bool QAxCommand::parse(const QString& text, QAxCommand* command, QString* error)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == '\\' && i + 1 < text.size() && (text.at(i + 1) == '"' || text.at(i + 1) == '\\'))
                word += text.at(++i);
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == '"') {
            // A quote starts a word even when empty, so "" gives one empty argument. Quotes can
            // also join a word midway: a"b c" gives the single word ab c.
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        if (error)
            *error = QString("Unterminated quote in \"%1\"").arg(text);
        return false;
    }
    if (inWord)
        words << word;
    if (words.isEmpty()) {
        if (error)
            *error = QStringLiteral("The call is empty");
        return false;
    }
    QAxCommand result;
    // The first word is the target and the remaining words are the arguments.
    if (!parseTarget(words.takeFirst(), &result.m_target, error))
        return false;
    result.m_arguments = words;
    if (command)
        *command = result;
    return true;
}

QStringList QAxCommand::target() const
{
    return m_target;
}

QStringList QAxCommand::arguments() const
{
    return m_arguments;
}
