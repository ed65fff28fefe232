#pragma once

// The class-factory layer is one shared library used by the control, by the
// host program and by the tests; its interface is exported, nothing else.
#define KOVAX_EXPORT __attribute__((visibility("default")))
