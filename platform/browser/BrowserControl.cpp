/*
 * Hosts one web view behind a container-style interface. The constructor asks the engine gate and,
 * unless the gate refuses, creates the view, the page and the link guard, whose signals feed the
 * control. Each command and property checks for a page first, so without an engine every call does
 * nothing or returns empty. Typed addresses are checked against BrowserAddressPolicy before
 * loading, addresses refused inside the page come back through the page and guard signals, and all
 * refusals end in refuse, which logs and emits navigationRefused.
 */
#include "BrowserControl.h"

#include "BrowserAddressPolicy.h"
#include "BrowserEngineGate.h"
#include "BrowserLinkGuard.h"
#include "BrowserPage.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QtGlobal>

#include <utility>

BrowserControl::BrowserControl(QWidget* parent, LogSink log)
    : BrowserControl(BrowserEngineGate::ofProcess(), parent, std::move(log))
{
}

BrowserControl::BrowserControl(const BrowserEngineGate& gate, QWidget* parent, LogSink log)
    : QWidget(parent)
    , m_log(std::move(log))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QString refusal = gate.refusal();
    // With a refusal, the control keeps its empty layout and never gets a page.
    if (!refusal.isEmpty()) {
        this->log(refusal);
        return;
    }
    createEngine();
}

BrowserControl::~BrowserControl()
{
    // The engine is taken down while the control is whole, and its last
    // signals no longer reach the control.
    if (m_page) {
        // Without this, signals emitted while the view and page are deleted could reach slots of a
        // control whose own destructor is already running.
        m_page->disconnect(this);
        m_guard->disconnect(this);
    }
    delete m_view;
}

void BrowserControl::createEngine()
{
    m_view = new QWebEngineView(this);
    m_page = new BrowserPage(m_view);
    m_view->setPage(m_page);
    layout()->addWidget(m_view);
    setFocusProxy(m_view);

    m_guard = new BrowserLinkGuard(m_page);
    connect(m_guard, &BrowserLinkGuard::refused, this, &BrowserControl::onLinkRefused);
    connect(m_page, &BrowserPage::navigationRefused, this, &BrowserControl::onPageRefused);
    connect(m_page, &QWebEnginePage::loadFinished, this, &BrowserControl::onLoadFinished);
    // Same-document steps (fragments, pushed states) change the history too.
    connect(m_page, &QWebEnginePage::urlChanged, this, &BrowserControl::emitCommandStates);
}

bool BrowserControl::hasEngine() const
{
    return m_page != nullptr;
}

void BrowserControl::log(const QString& line) const
{
    if (m_log)
        m_log(line);
    else
        qWarning("%s", qUtf8Printable(line));
}

void BrowserControl::Navigate(const QString& url)
{
    if (!m_page)
        return;
    // Refused text is never loaded; any other text loads as completed, and empty text loads the
    // blank page.
    if (BrowserAddressPolicy::refuses(url)) {
        refuse(url, QStringLiteral("was not opened"));
        return;
    }
    m_page->load(BrowserAddressPolicy::addressOf(url));
}

void BrowserControl::GoBack()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Back);
}

void BrowserControl::GoForward()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Forward);
}

void BrowserControl::Stop()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

void BrowserControl::GoHome()
{
    if (m_page)
        m_page->load(QUrl(BrowserAddressPolicy::blankPage()));
}

void BrowserControl::Refresh()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Reload);
}

bool BrowserControl::showsBlankPage() const
{
    // Callers check m_page first; an empty url and the blank page both count as no location.
    const QUrl url = m_page->url();
    return url.isEmpty() || url == QUrl(BrowserAddressPolicy::blankPage());
}

QString BrowserControl::LocationURL() const
{
    if (!m_page || showsBlankPage())
        return QString();
    return m_page->url().toString();
}

QString BrowserControl::LocationName() const
{
    if (!m_page || showsBlankPage())
        return QString();
    return m_page->title();
}

void BrowserControl::emitCommandStates()
{
    QWebEngineHistory* history = m_page->history();
    // Forward is announced before Back, each with the current history state.
    emit CommandStateChange(CommandForward, history->canGoForward());
    emit CommandStateChange(CommandBack, history->canGoBack());
}

void BrowserControl::onLoadFinished(bool ok)
{
    emitCommandStates();
    // A failed load for which takeRefusedLoad answers true ends without NavigateComplete; every
    // other finish, successful or not, emits it with the current location.
    if (!ok && m_page->takeRefusedLoad())
        return;
    emit NavigateComplete(LocationURL());
}

void BrowserControl::refuse(const QString& address, const QString& how)
{
    // Gives e.g. 'Web browser: the address "data:x" was not opened, since ...', with the address
    // quoted and cut by BrowserAddressPolicy.
    log(QStringLiteral("Web browser: the address %1 %2, since javascript: and data: addresses are refused")
            .arg(BrowserAddressPolicy::quoted(address), how));
    emit navigationRefused(address);
}

void BrowserControl::onPageRefused(const QString& address)
{
    refuse(address, QStringLiteral("from the page %1 was not opened").arg(BrowserAddressPolicy::quoted(LocationURL())));
}

void BrowserControl::onLinkRefused(const QString& address)
{
    refuse(address, QStringLiteral("of a link on the page %1 was not followed")
                        .arg(BrowserAddressPolicy::quoted(LocationURL())));
}
