#pragma once

class QString;

// A new unique identifier: the prefix ("_" when empty) followed by a new
// UUID's 32 hexadecimal digits, with every brace and dash removed, the
// prefix's own included. Names panels, windows, e-map items and profiles.
QString makeUuidName(const QString& prefix);
