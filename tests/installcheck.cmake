# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks what a desktop needs:
# the program with its rule file and help beside it, the link on the PATH,
# the menu entry starting the installed program, and the icon at each size.
# -DBUILD_DIR=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file lib/piko/piko lib/piko/libpiko_desktop.so lib/piko/libpiko_ics.so lib/piko/Holiday.ini lib/piko/PIKO.hlp bin/piko share/applications/piko.desktop)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "missing after install: ${file}")
  endif()
endforeach()
foreach(size 16 24 32 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/piko.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "missing icon: ${icon}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/piko.desktop" desktop)
foreach(line "Exec=${PREFIX}/bin/piko" "Icon=piko" "Type=Application" "Name=ぴこれだ")
  string(FIND "${desktop}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "piko.desktop lacks \"${line}\":\n${desktop}")
  endif()
endforeach()
# The link on the PATH starts the installed program, which finds its folder through it.
execute_process(COMMAND "${PREFIX}/bin/piko" --list-holidays 2026-01-01 2026-01-01
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "2026")
  message(FATAL_ERROR "installed piko --list-holidays: ${result}\n${output}\n${errors}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
