#pragma once

#include <QPoint>

// Monday 08:00 and Wednesday 10:00 on the time table, in widget coordinates.
inline const QPoint Mon0800(214, 40);
inline const QPoint Wed1000(262, 120);
