# A manual page of man/ with the program's version put in its title line:
# the pages name their source as "qdlbanr" there, and the build adds the
# version (QDL_VERSION), which lives in src/cli/identity.h alone.
# Included (qdl_versioned_page), or run as a script:
#   cmake -DPAGE=man/x.1 -DOUT=build/man/x.1 -DVERSION=... -P man_version.cmake
function(qdl_versioned_page page out version)
  file(READ ${page} text)
  string(REGEX REPLACE "^(\\.TH [^\n]* )\"qdlbanr\"" "\\1\"qdlbanr ${version}\"" versioned "${text}")
  if(versioned STREQUAL text)
    message(FATAL_ERROR "${page}: its first line is no .TH that names \"qdlbanr\" as its source")
  endif()
  file(WRITE ${out} "${versioned}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qdl_versioned_page(${PAGE} ${OUT} ${VERSION})
endif()
