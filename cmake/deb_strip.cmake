# Run by CPack on the package's staged files, after its own strip: each
# program also loses its .comment section (the compilers' names and
# versions), as Debian's packages lose it.
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*)
if(NOT programs)
  message(FATAL_ERROR "deb_strip.cmake: no programs in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_QDL_STRIP} --remove-section=.comment ${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_QDL_STRIP} failed on ${program} (${status})")
  endif()
endforeach()
