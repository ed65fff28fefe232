#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>

// One change of the bookmark list: a name stored with its address, or a name
// removed. Browser views share one stored list, so each change is applied on
// its own to the list as it is stored at the moment of writing, never by
// writing a view's whole copy over what other views wrote meanwhile.
class QBrowserFavoritesChange
{
public:
    static QBrowserFavoritesChange store(const QString& name, const QString& url);
    static QBrowserFavoritesChange remove(const QString& name);
    // The changes that turn before into after.
    static QVector<QBrowserFavoritesChange> between(const QVariantMap& before, const QVariantMap& after);

    void applyTo(QVariantMap& favorites) const;

private:
    QBrowserFavoritesChange(const QString& name, const QString& url, bool removes);

    QString m_name;
    QString m_url;
    bool m_removes;
};
