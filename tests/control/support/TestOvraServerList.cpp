/*
 * Writes one server entry into core's INI file for the profile. QSettings writes the pending
 * values when `list` is destroyed at the end of the function.
 */
#include "TestOvraServerList.h"

#include <QSettings>

void writeOvraServerList(const QString& coreSettingsPath, const QString& profile, int port)
{
    QSettings list(coreSettingsPath + "/core/global/" + profile + "/OvraConnectionManager.ini", QSettings::IniFormat);
    // A count of 1, matching the single group server0 written below.
    list.setValue("OvraConnectionManager/servers", 1);
    // The keys below are stored under this group, giving "OvraConnectionManager.server0/address"
    // and so on.
    list.beginGroup("OvraConnectionManager.server0");
    list.setValue("address", "127.0.0.1");
    list.setValue("port", port);
    list.setValue("login", "op");
    list.setValue("password", "pw");
}
