// SPDX-License-Identifier: MIT
#pragma once

// The window and the printer modes live in a module beside the program,
// libpiko_desktop.so, opened only when they are wanted: the other modes then
// start without the widget, print and CUPS libraries.

// The module's function of that name, or null when the module cannot be
// opened or lacks it (the reason is on standard error).
void *desktopModuleFunction(const char *name);
