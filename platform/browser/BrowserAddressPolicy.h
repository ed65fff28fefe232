#pragma once

#include "KovBrowserExport.h"

#include <QString>

class QUrl;

// Which addresses the browser opens, for every way an address reaches it:
// typed or stored addresses, links and redirects inside a page. javascript:
// and data: addresses are refused, since code or content written into a
// stored address by a server would otherwise run as a page; every other
// address loads as given. An empty address is the blank page.
class KOVBROWSER_EXPORT BrowserAddressPolicy
{
public:
    // The address the text names, read as a browser's address line reads it:
    // tabs and line breaks dropped, spaces and control characters at both ends
    // ignored, a missing scheme completed (a host gets http, a path file).
    static QUrl addressOf(const QString& text);

    // True when the text, or the address it names, is to be refused.
    static bool refuses(const QString& text);
    static bool refuses(const QUrl& address);

    // The address as a log line quotes it, cut to a readable length.
    static QString quoted(const QString& address);

    static QString blankPage();

private:
    static QString cleaned(const QString& text);
    static bool refusedScheme(const QString& scheme);
};
