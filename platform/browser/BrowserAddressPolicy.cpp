#include "BrowserAddressPolicy.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const int kQuotedLength = 100;

} // namespace

QString BrowserAddressPolicy::blankPage()
{
    return QStringLiteral("about:blank");
}

QString BrowserAddressPolicy::cleaned(const QString& text)
{
    // As a browser's address parser does: tabs and line breaks anywhere are
    // dropped, so "java<tab>script:" is the scheme it looks like.
    QString result = text;
    result.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    int begin = 0;
    int end = result.size();
    while (begin < end && result.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && result.at(end - 1).unicode() <= 0x20)
        --end;
    return result.mid(begin, end - begin);
}

bool BrowserAddressPolicy::refusedScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("javascript"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
}

QUrl BrowserAddressPolicy::addressOf(const QString& text)
{
    const QString address = cleaned(text);
    if (address.isEmpty())
        return QUrl(blankPage());
    return QUrl::fromUserInput(address);
}

bool BrowserAddressPolicy::refuses(const QString& text)
{
    // The scheme the text starts with counts even where completing the
    // address would read it otherwise ("javascript:1" as a host and port).
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = schemePattern.match(cleaned(text));
    if (match.hasMatch() && refusedScheme(match.captured(1)))
        return true;
    return refuses(addressOf(text));
}

bool BrowserAddressPolicy::refuses(const QUrl& address)
{
    return refusedScheme(address.scheme());
}

QString BrowserAddressPolicy::quoted(const QString& address)
{
    // One log line stays one line whatever the address holds.
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    QString text = address;
    if (text.size() > kQuotedLength)
        text = text.left(kQuotedLength) + QStringLiteral("...");
    text.replace(controls, QStringLiteral(" "));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
