#pragma once

#include <QObject>

class QWebEnginePage;

// The engine runs javascript: links inside the page itself and never offers
// them as navigations, so a script of our own stops them there: it runs in a
// script world apart from the page's (the page can neither see nor remove
// it), cancels the click on any link whose address is javascript: and
// reports it back over a web channel open to that world only. The engine
// opens that channel in the main frame alone: in a frame inside the page the
// click is cancelled all the same, but no report comes back.
class BrowserLinkGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the guard on the page, for every frame; owned by the page.
    explicit BrowserLinkGuard(QWebEnginePage* page);

    // Called by the guard script only.
    Q_INVOKABLE void linkRefused(const QString& address);

signals:
    void refused(const QString& address);

private:
    Q_DISABLE_COPY(BrowserLinkGuard)

    static QString script();
};
