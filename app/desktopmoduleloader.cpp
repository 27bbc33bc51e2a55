// SPDX-License-Identifier: MIT
#include "app/desktopmoduleloader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

void *desktopModuleFunction(const char *name)
{
    static void *module = [] {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path path = program.parent_path() / "libpiko_desktop.so";
        // Bound as the functions are first called, as the program's own are.
        void *handle = error ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            std::fprintf(stderr, "piko: %s\n", error ? error.message().c_str() : dlerror());
        return handle;
    }();
    if (!module)
        return nullptr;
    void *function = dlsym(module, name);
    if (!function)
        std::fprintf(stderr, "piko: %s\n", dlerror());
    return function;
}
