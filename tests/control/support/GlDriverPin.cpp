#include "GlDriverPin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int glDriverPinCollect(dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libGLX_mesa")))
        static_cast<std::vector<std::string>*>(data)->push_back(name);
    return 0;
}

} // namespace

void pinLoadedGlDrivers()
{
    std::vector<std::string> names;
    dl_iterate_phdr(glDriverPinCollect, &names);
    // RTLD_NOLOAD: only what is loaded already; the reference taken here is
    // never given back.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
