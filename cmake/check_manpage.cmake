# Fails when man reports a warning for the page PAGE, or lexgrog cannot
# read its NAME section. Run by CTest: cmake -DMAN=... -DLEXGROG=...
# -DPAGE=... -P check_manpage.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
    ${MAN} --warnings -E UTF-8 -l ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man --warnings ${PAGE} (exit ${status}):\n${warnings}")
endif()
# A command's page says how it exits; a file format's page has none.
if(NOT text MATCHES "NAME" OR (PAGE MATCHES "\\.1$" AND NOT text MATCHES "EXIT STATUS"))
  message(FATAL_ERROR "${PAGE} shows no NAME or EXIT STATUS section:\n${text}")
endif()
execute_process(COMMAND ${LEXGROG} ${PAGE} OUTPUT_VARIABLE whatis RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lexgrog cannot read the NAME section of ${PAGE}: ${whatis}")
endif()
message(STATUS "${whatis}")
