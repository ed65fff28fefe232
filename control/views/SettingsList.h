#pragma once

#include <QVariant>
#include <QVariantList>

// A list value as read back from a settings file: a list as it is, a string
// list as its strings, and any other valid value (a one-entry list the file
// kept as a plain value) as a list of that one; empty when absent.
QVariantList settingsList(const QVariant& value);
