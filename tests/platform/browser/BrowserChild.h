#pragma once

// The child process of the root test: a browser control made with the
// process's own facts, every call made once, and what it saw printed one
// fact a line ("log: ...", "engine: 0|1", "url: ...", "name: ...").
class BrowserChild
{
public:
    static const char* argument();
    static int run();
};
