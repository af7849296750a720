# SPDX-License-Identifier: GPL-3.0-or-later
# ctest script: `cmake --install` into a scratch prefix, then every desktop file must be there
# and pass desktop-file-validate and `appstreamcli validate --no-net`.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
  ${BINDIR}/tessomir
  ${DATADIR}/applications/tessomir.desktop
  ${DATADIR}/metainfo/org.tessomir.Tessomir.metainfo.xml
  ${DATADIR}/icons/hicolor/scalable/apps/tessomir.svg
  ${MANDIR}/man1/tessomir.1)
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/tessomir.png)
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A PNG of the right size: the width and height sit in the IHDR chunk, bytes 16..23.
foreach(size IN LISTS ICON_SIZES)
  file(READ ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/tessomir.png header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  math(EXPR width "0x${width_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size)
    message(FATAL_ERROR "icon ${size}x${size} is not a ${size} px PNG (width ${width})")
  endif()
endforeach()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/${DATADIR}/applications/tessomir.desktop
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
                        ${PREFIX}/${DATADIR}/metainfo/org.tessomir.Tessomir.metainfo.xml
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()
message(STATUS "install tree complete: ${PREFIX}")
