# ctest script: the libraries the program loads itself on first use must not be among those the
# dynamic loader maps at start (ldd lists them all, the ones linked indirectly too).
execute_process(COMMAND ldd ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE mapped ERROR_VARIABLE mapped)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${mapped}")
endif()
if(NOT mapped MATCHES "libQt6Widgets")
  message(FATAL_ERROR "ldd shows no Qt Widgets, the listing is not what it should be:\n${mapped}")
endif()
# libzip comes with libcrypto and libbz2, which nothing else the program links needs; liblzma is
# no sign of it, Qt's D-Bus brings that one through libsystemd.
foreach(library libcurl libportaudio libasound libjack libQt6Charts libQt6OpenGLWidgets libzip libcrypto libbz2)
  if(mapped MATCHES "${library}[^ ]*\\.so")
    message(FATAL_ERROR "${library} is mapped at start:\n${mapped}")
  endif()
endforeach()
