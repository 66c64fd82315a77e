# The manual pages man/*.1 and man/*.5 with the version in their title
# lines (cmake/man_version.cmake) in build/man/, gzip'ed for installing
# (gzip -9n, as Debian wants them), and checked by man's own warnings and
# by lexgrog.
set(QDL_MAN_PAGES qdlbanr.1 qdlview.1 qdlbanr-sample-board.1 qdlbanr.ctl.5 qdlbanr-stats.5)
set(QDL_MAN_GZ)
set(QDL_MAN5_GZ)
foreach(page IN LISTS QDL_MAN_PAGES)
  set(versioned ${CMAKE_BINARY_DIR}/man/${page})
  set(out ${versioned}.gz)
  add_custom_command(OUTPUT ${versioned} ${out}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/man/${page} -DOUT=${versioned}
      -DVERSION=${QDL_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/man_version.cmake
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${versioned} ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_SOURCE_DIR}/cmake/man_version.cmake
    VERBATIM)
  if(page MATCHES "\\.5$")
    list(APPEND QDL_MAN5_GZ ${out})
  else()
    list(APPEND QDL_MAN_GZ ${out})
  endif()
endforeach()
# The package's changelog, compressed the same way.
set(QDL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${QDL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/doc/changelog ${QDL_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/changelog
  VERBATIM)
# The README, compressed as Policy 12.3 wants a document of its size.
set(QDL_README_GZ ${CMAKE_BINARY_DIR}/doc/README.md.gz)
add_custom_command(OUTPUT ${QDL_README_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/README.md ${QDL_README_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md
  VERBATIM)
add_custom_target(qdl_docs ALL DEPENDS ${QDL_MAN_GZ} ${QDL_MAN5_GZ} ${QDL_CHANGELOG_GZ} ${QDL_README_GZ})

find_program(QDL_MAN man)
find_program(QDL_LEXGROG lexgrog)
if(QDL_MAN AND QDL_LEXGROG)
  foreach(page IN LISTS QDL_MAN_PAGES)
    add_test(NAME manpage.${page}
      COMMAND ${CMAKE_COMMAND} -DMAN=${QDL_MAN} -DLEXGROG=${QDL_LEXGROG}
        -DPAGE=${CMAKE_BINARY_DIR}/man/${page} -P ${CMAKE_SOURCE_DIR}/cmake/check_manpage.cmake)
  endforeach()
else()
  message(STATUS "The manual pages are not checked: man or lexgrog is missing (apt-get install man-db)")
endif()
