#pragma once

// The browser layer is one shared library used by the control and the tests;
// its interface is exported, nothing else.
#define KOVBROWSER_EXPORT __attribute__((visibility("default")))
