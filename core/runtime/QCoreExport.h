#pragma once

// Everything in core is hidden except what is marked for export.
#define KOV_CORE_EXPORT __attribute__((visibility("default")))
