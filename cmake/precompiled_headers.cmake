# Precompiled headers: the Qt, JSON, standard-library and GoogleTest headers nearly every file
# includes are parsed once per header set instead of once per file. A target names its set.
# With GCC one small host target per set builds the header and every target of the set reuses
# it: the host carries only the definitions all of them share, since GCC takes a precompiled
# header only where every macro defined when it was built is defined alike. Clang refuses a
# header built with other flags, so with Clang each target builds its own.
# Off by default for Windows: the cross-build is checked with warnings as errors, and a header
# GCC finds unusable is a warning (-Winvalid-pch) there.
if(WIN32)
  option(TESSOMIR_PCH "Precompile the common third-party headers" OFF)
else()
  option(TESSOMIR_PCH "Precompile the common third-party headers" ON)
endif()

set(TESSOMIR_PCH_core
  <algorithm> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QObject> <QString> <QStringList>
  <nlohmann/json.hpp>)
set(TESSOMIR_PCH_widgets ${TESSOMIR_PCH_core}
  <QApplication> <QDialog> <QHBoxLayout> <QLabel> <QPushButton> <QTextEdit> <QVBoxLayout> <QWidget>)
set(TESSOMIR_PCH_core_tests ${TESSOMIR_PCH_core} <gtest/gtest.h> <gmock/gmock.h>)
set(TESSOMIR_PCH_widgets_tests ${TESSOMIR_PCH_widgets} <QTest> <gtest/gtest.h> <gmock/gmock.h>)
# What the headers of each set need, and no more.
set(TESSOMIR_PCH_LINK_core Qt6::Core nlohmann_json::nlohmann_json)
set(TESSOMIR_PCH_LINK_widgets ${TESSOMIR_PCH_LINK_core} Qt6::Widgets)
set(TESSOMIR_PCH_LINK_core_tests ${TESSOMIR_PCH_LINK_core} Qt6::Test GTest::gtest GTest::gmock)
set(TESSOMIR_PCH_LINK_widgets_tests ${TESSOMIR_PCH_LINK_widgets} Qt6::Test GTest::gtest GTest::gmock)

# tessomir_precompile(<target> <set> [OWN]): <set> is core, widgets, core_tests or
# widgets_tests. OWN builds the target's own header: for a target whose flags define more than
# its set's host (e.g. -pthread's _REENTRANT, which the system headers read).
function(tessomir_precompile target set)
  if(NOT TESSOMIR_PCH)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR ARGV2 STREQUAL "OWN")
    target_precompile_headers(${target} PRIVATE ${TESSOMIR_PCH_${set}})
    return()
  endif()
  set(host tessomir_pch_${set})
  if(NOT TARGET ${host})
    set(source ${CMAKE_BINARY_DIR}/pch_hosts/${set}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled headers of the ${set} set.\n")
    add_library(${host} OBJECT ${source})
    target_link_libraries(${host} PRIVATE ${TESSOMIR_PCH_LINK_${set}})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${host} PRIVATE ${TESSOMIR_PCH_${set}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
