/*
 * Describes bookmark edits as single store or remove steps: between() diffs two name-to-address
 * maps, and applyTo() replays one step on a map.
 */
#include "QBrowserFavoritesChange.h"

QBrowserFavoritesChange::QBrowserFavoritesChange(const QString& name, const QString& url, bool removes)
    : m_name(name)
    , m_url(url)
    , m_removes(removes)
{
}

QBrowserFavoritesChange QBrowserFavoritesChange::store(const QString& name, const QString& url)
{
    return QBrowserFavoritesChange(name, url, false);
}

QBrowserFavoritesChange QBrowserFavoritesChange::remove(const QString& name)
{
    return QBrowserFavoritesChange(name, QString(), true);
}

QVector<QBrowserFavoritesChange> QBrowserFavoritesChange::between(const QVariantMap& before, const QVariantMap& after)
{
    QVector<QBrowserFavoritesChange> changes;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        // Names that disappeared come first as removals, then new or changed addresses as stores;
        // unchanged entries yield nothing.
        if (!after.contains(it.key()))
            changes.append(remove(it.key()));
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        // Values compare as strings, so before {a: x} and after {a: y} yield one store of a with
        // y.
        const QString url = it.value().toString();
        if (!before.contains(it.key()) || before.value(it.key()).toString() != url)
            changes.append(store(it.key(), url));
    }
    return changes;
}

void QBrowserFavoritesChange::applyTo(QVariantMap& favorites) const
{
    if (m_removes)
        favorites.remove(m_name);
    else
        favorites.insert(m_name, m_url);
}
