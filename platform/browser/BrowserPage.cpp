/*
 * Passes each navigation the engine offers through the address policy. For the main frame it keeps
 * a flag, so the control can ignore the failed load the engine reports after a refused navigation.
 */
#include "BrowserPage.h"

#include "BrowserAddressPolicy.h"

#include <utility>

BrowserPage::BrowserPage(QObject* parent)
    : QWebEnginePage(parent)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type)
    const bool refused = BrowserAddressPolicy::refuses(url);
    if (isMainFrame)
        m_refusedLoadPending = refused;
    if (refused)
        emit navigationRefused(url.toString());
    return !refused;
}

bool BrowserPage::takeRefusedLoad()
{
    return std::exchange(m_refusedLoadPending, false);
}
