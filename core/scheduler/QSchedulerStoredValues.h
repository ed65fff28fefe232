#pragma once

#include <QString>
#include <QtGlobal>

class IfApp;
class IfSchedulerTask;
class IfSettings;
class QBitArray;
class QVariant;

// Reads the numbers and tables of one scheduler item from its settings
// group. The settings files travel through the management server and may
// be edited by hand, so every stored value is outside input: a value that
// is not a whole number, or one that does not fit the type it is read into,
// is refused with one log line naming the task, the item and the key, and
// the default is used instead (it is never cut to fit). A missing value
// gives the default without a word.
class QSchedulerStoredValues final
{
public:
    // `task` and `itemId` name the item in log lines; the task may be none.
    QSchedulerStoredValues(IfApp* app, IfSettings* settings, IfSchedulerTask* task, const QString& itemId);

    int toInt(const QString& key, int fallback) const;
    quint32 toUInt(const QString& key, quint32 fallback) const;
    qint64 toLongLong(const QString& key, qint64 fallback) const;
    // A bit table of `size` bits, all clear when the value is missing. A
    // stored table of another size is logged and cut or padded with clear
    // bits; a value that is no bit table is logged and reads as all clear.
    QBitArray toBits(const QString& key, int size) const;

private:
    qint64 number(const QString& key, qint64 min, qint64 max, qint64 fallback) const;
    void refuse(const QString& key, const QVariant& value, const QString& reason) const;

    IfApp* m_app;
    IfSettings* m_settings;
    QString m_owner;
};
