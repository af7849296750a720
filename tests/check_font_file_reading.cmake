# ctest script: the program exports its own FT_New_Face, so the dynamic loader binds Qt's and
# fontconfig's calls to it rather than to FreeType's (which maps whole font files).
execute_process(COMMAND nm -D --defined-only ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE symbols ERROR_VARIABLE symbols)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm -D ${PROGRAM} failed: ${symbols}")
endif()
if(NOT symbols MATCHES " T FT_New_Face\n")
  message(FATAL_ERROR "${PROGRAM} does not export FT_New_Face:\n${symbols}")
endif()
