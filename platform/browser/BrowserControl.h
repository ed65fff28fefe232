#pragma once

#include "KovBrowserExport.h"

#include <QString>
#include <QWidget>

#include <functional>

class BrowserEngineGate;
class BrowserLinkGuard;
class BrowserPage;
class QUrl;
class QWebEngineView;

// The browser control a view embeds and drives by name: navigation, history,
// the current location, and two events, the command state of back and forward
// and each completed load of the main frame. Pages are drawn by Qt WebEngine.
//
// When the engine cannot be created (see BrowserEngineGate) the control stays
// empty: every call does nothing and the location reads empty.
//
// javascript: and data: addresses are refused wherever they come from (a
// call, a link, a redirect): the control stays on its page, writes one log
// line and emits navigationRefused. Other addresses load as given; an empty
// address is the blank page, whose location reads empty.
class KOVBROWSER_EXPORT BrowserControl : public QWidget
{
    Q_OBJECT

public:
    // Receives the control's log lines; without one they go to qWarning.
    using LogSink = std::function<void(const QString& line)>;

    // Command numbers of CommandStateChange.
    enum Command { CommandForward = 1, CommandBack = 2 };

    explicit BrowserControl(QWidget* parent = nullptr, LogSink log = LogSink());
    // With the facts about the process given instead of read from it.
    BrowserControl(const BrowserEngineGate& gate, QWidget* parent, LogSink log);
    ~BrowserControl() override;

    bool hasEngine() const;

public slots:
    void Navigate(const QString& url);
    void GoBack();
    void GoForward();
    void Stop();
    // The blank page.
    void GoHome();
    void Refresh();
    // The address of the current page; empty on the blank page.
    QString LocationURL() const;
    // The title of the current page; empty on the blank page.
    QString LocationName() const;

signals:
    // command 1: going forward became possible or not; 2: the same for back.
    void CommandStateChange(int command, bool enabled);
    // A load of the main frame has finished; url as LocationURL reads it.
    void NavigateComplete(const QString& url);
    // An address was refused; the control stayed on its page.
    void navigationRefused(const QString& url);

private:
    Q_DISABLE_COPY(BrowserControl)

    void createEngine();
    void log(const QString& line) const;
    void refuse(const QString& address, const QString& how);
    bool showsBlankPage() const;
    void emitCommandStates();

    void onLoadFinished(bool ok);
    void onPageRefused(const QString& address);
    void onLinkRefused(const QString& address);

    LogSink m_log;
    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    BrowserLinkGuard* m_guard = nullptr;
};
