#pragma once

// The interface of the media library is exported; everything else stays inside.
#define PIXKERN_EXPORT __attribute__((visibility("default")))
