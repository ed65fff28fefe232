#pragma once

#include <QAction>
#include <QString>

class KovInterface;

// One bookmark in a browser view's bookmark menu: its text is the bookmark's
// name, and choosing it announces the bookmark's address.
class QBrowserFavoritesAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QBrowserFavoritesAction)

public:
    QBrowserFavoritesAction(KovInterface* kov, const QString& name, QObject* parent);

    void setUrl(const QString& url) { m_url = url; }
    const QString& url() const { return m_url; }

signals:
    void triggered(const QString& text);

private slots:
    void onTriggered();

private:
    QString m_url;
};
