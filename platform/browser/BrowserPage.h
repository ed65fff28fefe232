#pragma once

#include <QWebEnginePage>

// The page behind the browser control: every navigation the engine offers
// (typed, a link, a form, a redirect, a script, in the page or in a frame of
// it) passes the address policy; a refused one leaves the frame where it is.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit BrowserPage(QObject* parent = nullptr);

    // True once for the failed load the engine still reports after a refused
    // navigation of the main frame: that load never happened.
    bool takeRefusedLoad();

signals:
    void navigationRefused(const QString& address);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Q_DISABLE_COPY(BrowserPage)

    bool m_refusedLoadPending = false;
};
