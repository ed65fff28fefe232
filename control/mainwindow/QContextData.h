#pragma once

#include <QString>
#include <QVariant>
#include <QVariantHash>

// What a view, tab or grid cell is bound to: the window it acts on
// ("window", "winnum"), live or archive ("archmode": 0 live, 1 archive) and
// the archive player ("archnum"). Two layers: the defaults its host hands
// down and its own values; a lookup takes the own value first. A plain
// value: copies are independent.
class QContextData
{
public:
    QContextData() = default;
    // The hash becomes the defaults.
    explicit QContextData(const QVariantHash& defaults);

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // Empty when unset.
    QString window() const;
    // -1 when unset.
    int archiveMode() const;
    // -1 when unset.
    int archiveNumber() const;

    // An empty name removes the own value.
    void setWindow(const QString& window);
    // -1 removes the own value.
    void setWindowNumber(int number);
    void setArchiveMode(int mode);
    void setArchiveNumber(int number);

    void setDefaults(const QVariantHash& defaults);
    void setValues(const QVariantHash& values);
    const QVariantHash& defaults() const { return m_defaults; }
    const QVariantHash& values() const { return m_values; }

    // The defaults with every own value put over them.
    QVariantHash toHash() const;

    // A channel object name with this context's stream choice applied: live
    // names the live channel (archive number 0), archive names the archive
    // channel of this context's player (0, the default player, when none is
    // set); any other mode, or a name that is no valid channel address, is
    // passed through (the former with its numbers written in decimal).
    QString resolveObject(const QString& object) const;

private:
    void setOrRemove(const QString& key, int value);

    QVariantHash m_defaults;
    QVariantHash m_values;
};
