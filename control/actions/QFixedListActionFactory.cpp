/*
 * Turns the parallel id and title lists into items.
 */
#include "QFixedListActionFactory.h"

void QFixedListActionFactory::listItems(QDomNode& parent)
{
    // Trailing ids or titles without a partner are skipped; for example, id "a" in family "f"
    // becomes item "f.a" with the icon prefix plus "a".
    const int count = qMin(m_ids.size(), m_titles.size());
    for (int i = 0; i < count; ++i)
        appendItem(parent, m_name + QLatin1Char('.') + m_ids.at(i), m_titles.at(i), m_iconPrefix + m_ids.at(i));
}

void QFixedListActionFactory::add(const QString& id, const QString& title)
{
    m_ids.append(id);
    m_titles.append(title);
}
