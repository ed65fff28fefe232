#include "QCheckedSettings.h"

#include <QEvent>

QCheckedSettings::QCheckedSettings(const QString& filePath, SettingsFileCheck::Log log, QObject* parent)
    : QSettings(SettingsFileCheck::admit(filePath, log), QSettings::IniFormat, parent)
    , m_log(std::move(log))
{
}

QCheckedSettings::~QCheckedSettings()
{
    // QSettings writes what is pending as it goes, and reads the file again
    // first when it changed on disk.
    admitted();
}

void QCheckedSettings::sync()
{
    if (admitted())
        QSettings::sync();
}

bool QCheckedSettings::event(QEvent* event)
{
    // The update request QSettings posts itself after a change: it syncs.
    if (event->type() == QEvent::UpdateRequest && !admitted())
        return true;
    return QSettings::event(event);
}

bool QCheckedSettings::admitted()
{
    return SettingsFileCheck::admit(fileName(), m_log) == fileName();
}
