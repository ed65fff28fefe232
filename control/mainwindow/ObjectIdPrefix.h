#pragma once

class QString;

// The part of a view name or action id in front of its first "." (the whole
// id when it has none, empty when it begins with "."): the key under which
// the view and action registries file their factories.
QString objectIdPrefix(const QString& id);
