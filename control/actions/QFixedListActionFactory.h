#pragma once

#include "QItemActionFactory.h"

#include <QStringList>

// A factory of a fixed family: one item per parameter word, with its title
// at the same position and an icon named by the word after a prefix.
class QFixedListActionFactory : public QItemActionFactory
{
public:
    QFixedListActionFactory(KovInterface* kov, int flags, const QString& name, const QString& iconPrefix)
        : QItemActionFactory(kov, flags)
        , m_name(name)
        , m_iconPrefix(iconPrefix)
    {}

    void listItems(QDomNode& parent) override;

protected:
    void add(const QString& id, const QString& title);

    QStringList m_ids;
    QStringList m_titles;

private:
    QString m_name;
    QString m_iconPrefix;
};
