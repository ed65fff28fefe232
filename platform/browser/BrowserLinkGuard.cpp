/*
 * Puts a script on a page that cancels clicks on javascript: links and reports each one to this
 * object over a web channel. This object checks the reported address against the address policy
 * again and emits refused. The script source is Qt's web channel client followed by the guard
 * code. The channel registers this object under the name the guard script reads from
 * channel.objects.
 */
#include "BrowserLinkGuard.h"

#include "BrowserAddressPolicy.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// This name must match the object name the guard script reads from the channel.
const char kChannelName[] = "kovLinkGuard";

// Runs at the creation of every document, before any script of the page, so
// its click listener comes first. The channel to report through is opened on
// the first refusal; reports made meanwhile wait for it.
const char kGuardScript[] = R"JS(
(function () {
    'use strict';
    var guard = null;
    var waiting = [];

    function report(address) {
        if (guard) {
            guard.linkRefused(address);
            return;
        }
        if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined')
            return;
        waiting.push(address);
        if (waiting.length > 1)
            return;
        new QWebChannel(qt.webChannelTransport, function (channel) {
            guard = channel.objects.kovLinkGuard;
            waiting.splice(0).forEach(function (a) { guard.linkRefused(a); });
        });
    }

    function linkAddress(node) {
        var name = node.localName;
        if (name !== 'a' && name !== 'area')
            return null;
        var href = node.href;
        if (href && typeof href === 'object')
            href = href.baseVal;
        return typeof href === 'string' && href !== '' ? href : null;
    }

    function schemeOf(address) {
        try {
            return new URL(address, document.baseURI).protocol;
        } catch (e) {
            return '';
        }
    }

    window.addEventListener('click', function (event) {
        var path = event.composedPath();
        for (var i = 0; i < path.length; ++i) {
            var address = path[i].nodeType === 1 ? linkAddress(path[i]) : null;
            if (address === null)
                continue;
            if (schemeOf(address) === 'javascript:') {
                event.preventDefault();
                report(address);
            }
            return;
        }
    }, true);
})();
)JS";

} // namespace

BrowserLinkGuard::BrowserLinkGuard(QWebEnginePage* page)
    : QObject(page)
{
    // The channel is a child of the guard, and the guard is a child of the page, so both go away
    // with the page.
    auto* channel = new QWebChannel(this);
    channel->registerObject(QLatin1String(kChannelName), this);
    // The channel and the script share the application world, so the page's own scripts cannot
    // reach this object.
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript guard;
    guard.setName(QStringLiteral("kovLinkGuard"));
    guard.setWorldId(QWebEngineScript::ApplicationWorld);
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setRunsOnSubFrames(true);
    guard.setSourceCode(script());
    page->scripts().insert(guard);
}

// If the client resource cannot be read, the guard code alone is installed: its report finds no
// QWebChannel and returns, but clicks are still cancelled.
QString BrowserLinkGuard::script()
{
    // The client side of the web channel ships with Qt as a resource.
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (client.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(client.readAll());
    return source + QLatin1Char('\n') + QString::fromUtf8(kGuardScript);
}

void BrowserLinkGuard::linkRefused(const QString& address)
{
    // The report comes from script, so the address is checked again here, and an address the
    // policy accepts is ignored.
    if (BrowserAddressPolicy::refuses(address))
        emit refused(address);
}
