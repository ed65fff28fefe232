#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QVariantHash>

class GlobalSettingsInterface;
class IfAppLog;
class KovInterface;
class LocalSettingsInterface;
class QCallback;
class QShowEvent;

// The lines of core's log as they are written, one row each, laid out left
// to right from the time stamp, white on black in a fixed-pitch font, with a
// text filter and a refresh in its context menu.
// The root keeps one as the application's log window; the view type
// "LogView" places others in tabs, panels and layouts. It keeps at most the
// option "logMaxLines" lines (default 500). Its window geometry lives in its
// local settings ("geometry"); it keeps nothing per server. As a window it
// opens at its newest line each time, as a view the first time it shows.
class QLogView : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(QLogView)

public:
    // The name and the context are not used; a global settings object is
    // deleted at once.
    QLogView(KovInterface* kov, const QString& name, LocalSettingsInterface* local, GlobalSettingsInterface* global,
             const QVariantHash& context, QWidget* parent);
    // Writes the geometry into the local settings.
    ~QLogView() override;

public slots:
    // Fetches the lines written since the last fetch and shows those that
    // pass the filter. Fetching everything from the view's own cursor means
    // a dropped notification loses nothing the core log still holds.
    void onCallback();

private slots:
    // Asks for the filter text.
    void setFilter();
    // Shows the recent lines again, unfiltered.
    void refresh();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Without a stored geometry: wide enough for a line's columns, in the
    // middle of the screen.
    void placeFirstTime();

    QString m_filter;
    LocalSettingsInterface* m_localSettings = nullptr;
    KovInterface* m_kov;
    // Core's log is no counted object: it lives as long as core.
    IfAppLog* m_coreLog = nullptr;
    QCallback* m_callback = nullptr;
    int m_nextLine = 0;
    int m_maxLines = 500;
    bool m_shown = false;
};
