// SPDX-License-Identifier: MIT
#include "app/desktopmoduleloader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

void *moduleFunction(const char *moduleFile, const char *name)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path path = program.parent_path() / moduleFile;
    // Bound as the functions are first called, as the program's own are; a
    // module opened again is the same handle.
    void *module = error ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "piko: %s\n", error ? error.message().c_str() : dlerror());
        return nullptr;
    }
    void *function = dlsym(module, name);
    if (!function)
        std::fprintf(stderr, "piko: %s\n", dlerror());
    return function;
}

void *desktopModuleFunction(const char *name)
{
    return moduleFunction("libpiko_desktop.so", name);
}
