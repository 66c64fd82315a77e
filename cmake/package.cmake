# make install (GNUInstallDirs; PREFIX and DESTDIR from the Makefile) and
# make package (a .deb by CPack, its dependencies computed by
# dpkg-shlibdeps). The version is the program's own, from src/cli/identity.h.
include(GNUInstallDirs)

# Installing builds nothing itself: the Makefile builds the programs and
# pages first, and the tests stay out of it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS qdlbanr qdlview qdl_sample_board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QDL_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md doc/copyright ${QDL_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/QDLBANR.CTL DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

file(STRINGS ${CMAKE_SOURCE_DIR}/src/cli/identity.h QDL_VERSION_LINE REGEX "kVersion = \"v")
string(REGEX REPLACE ".*\"v([^\"]+)\".*" "\\1" QDL_VERSION "${QDL_VERSION_LINE}")

set(QDL_PACKAGE_CONTACT "qdlbanr developers <qdlbanr@example.org>" CACHE STRING
  "The package's maintainer, as Debian writes it: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qdlbanr)
set(CPACK_PACKAGE_VERSION ${QDL_VERSION})
set(CPACK_PACKAGE_CONTACT ${QDL_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file area banners for a Quendle bulletin board")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary first and indents each line of this.
set(CPACK_PACKAGE_DESCRIPTION "qdlbanr runs from a Quendle board's nightly maintenance batch. It reads the
board's area list and each area's file headers, gathers statistics (size
and number of files online and offline, downloads, the most downloaded
file and its uploader) and writes a banner in code page 437 with the
board's colour codes above each file area's list. It never changes the
board's data.

qdlview shows such banners on a UTF-8 terminal, as one HTML page or as
a PNG picture; qdlbanr --preview shows tonight's banners on a page before
the board does. qdlbanr-sample-board writes a small sample board to try
them on.")
include(CPack)

# The hardening Debian builds its packages with: fortified libc calls and
# all symbols bound at start-up (not in the sanitizer and fuzz builds,
# whose runtimes replace those calls).
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QDL_SANITIZE AND NOT QDL_FUZZ)
  foreach(target qdlcore qdlbanr qdlview qdl_sample_board)
    target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endforeach()
  if(TARGET qdlpng)
    target_compile_definitions(qdlpng PRIVATE _FORTIFY_SOURCE=2)
  endif()
endif()
