// SPDX-License-Identifier: MIT
#pragma once

// The window and the printer modes live in a module beside the program,
// libpiko_desktop.so, and the iCalendar modes in libpiko_ics.so, each opened
// only when it is wanted: the other modes then start without the widget,
// print, CUPS and iCalendar libraries.

// The function of that name in the module file beside the program, or null
// when the module cannot be opened or lacks it (the reason is on standard error).
void *moduleFunction(const char *moduleFile, const char *name);
// The same in libpiko_desktop.so.
void *desktopModuleFunction(const char *name);
