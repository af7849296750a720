# SPDX-License-Identifier: GPL-3.0-or-later
# What the tests need that the Windows SDK does not hold: GoogleTest, built here from Debian's
# sources (package googletest), and cpp-httplib in its header-only form (TESSOMIR_HTTPLIB_DIR:
# scripts/windows takes httplib.h from Debian's source package; the -dev package's header
# belongs to a Linux library).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -Wno-error)
endforeach()

set(TESSOMIR_HTTPLIB_DIR "" CACHE PATH "Directory holding the header-only httplib.h")
if(NOT EXISTS "${TESSOMIR_HTTPLIB_DIR}/httplib.h")
  message(FATAL_ERROR "TESSOMIR_HTTPLIB_DIR must hold the header-only httplib.h (scripts/windows fetches it)")
endif()
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${TESSOMIR_HTTPLIB_DIR})
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32 crypt32)
