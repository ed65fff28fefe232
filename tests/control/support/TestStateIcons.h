#pragma once

#include "IconManagerInterface.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>

// An icon manager that makes one distinct icon per (name, state) and tells
// which one an icon is: keyOf gives "name#state", empty for an icon it did
// not make (a null icon included).
class TestStateIcons : public IconManagerInterface
{
public:
    QStringList iconNames() override { return {}; }
    void setIcon(const QString&, const QIcon&) override {}
    void setIcon(const QString&, const QString&) override {}
    void resetIcon(const QString&) override {}

    QIcon icon(const QString& name, int state) override
    {
        const QString key = name + QLatin1Char('#') + QString::number(state);
        auto it = m_icons.find(key);
        if (it == m_icons.end()) {
            QPixmap pixmap(4, 4);
            pixmap.fill(QColor::fromHsv(int(m_icons.size() * 37) % 360, 255, 255));
            it = m_icons.insert(key, QIcon(pixmap));
        }
        return *it;
    }

    QString keyOf(const QIcon& icon) const
    {
        if (icon.isNull())
            return QString();
        for (auto it = m_icons.begin(); it != m_icons.end(); ++it)
            if (it->cacheKey() == icon.cacheKey())
                return it.key();
        return QString();
    }

private:
    QHash<QString, QIcon> m_icons;
};
