# make install (GNUInstallDirs; PREFIX and DESTDIR from the Makefile) and
# make package (a .deb by CPack, its dependencies computed by
# dpkg-shlibdeps). The version is the program's own (QDL_VERSION).
include(GNUInstallDirs)

# Installing builds nothing itself: the Makefile builds the programs and
# pages first, and the tests stay out of it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS qdlbanr qdlview qdl_sample_board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QDL_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QDL_MAN5_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${QDL_README_GZ} doc/README.Debian doc/copyright ${QDL_CHANGELOG_GZ} doc/qdlbanr-stats.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/QDLBANR.CTL doc/examples/qdlbanr.service doc/examples/qdlbanr.timer doc/examples/crontab
  doc/examples/qdlbanr@.service doc/examples/qdlbanr@.timer doc/examples/qdlbanr-failure@.service
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Bash completion, where bash-completion looks for it.
install(FILES doc/bash-completion/qdlbanr doc/bash-completion/qdlview
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(QDL_PACKAGE_CONTACT "qdlbanr developers <qdlbanr@example.org>" CACHE STRING
  "The package's maintainer, as Debian writes it: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qdlbanr)
set(CPACK_PACKAGE_VERSION ${QDL_VERSION})
set(CPACK_PACKAGE_CONTACT ${QDL_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Then without the compilers' .comment sections, as Debian strips them
# (cmake/deb_strip.cmake, on the staged files).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_strip.cmake)
set(CPACK_QDL_STRIP ${CMAKE_STRIP})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file area banners for a Quendle bulletin board")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The manuals' examples read the run's figures with jq.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS jq)
if(CMAKE_CROSSCOMPILING)
  # Another machine's package (cmake/linux-<arch>.cmake): its architecture,
  # and its dependencies as the target's packages are named
  # (cmake/cross_depends.cmake, run by CPack).
  set(QDL_DEB_ARCH ${QDL_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_QDL_CROSS_LIBRARIES ${QDL_CROSS_LIBRARIES})
  set(CPACK_QDL_CROSS_ARCH ${QDL_DEBIAN_ARCH})
  set(CPACK_QDL_BINARIES ${CMAKE_BINARY_DIR}/qdlbanr ${CMAKE_BINARY_DIR}/qdlview
    ${CMAKE_BINARY_DIR}/qdlbanr-sample-board)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cross_depends.cmake)
else()
  find_program(QDL_DPKG dpkg)
  if(QDL_DPKG)
    execute_process(COMMAND ${QDL_DPKG} --print-architecture OUTPUT_VARIABLE QDL_DEB_ARCH
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
if(QDL_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QDL_DEB_ARCH})
endif()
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

# make package: the programs and pages, then the .deb (QDL_DEB).
set(QDL_DEB ${CMAKE_BINARY_DIR}/package/qdlbanr_${QDL_VERSION}_${QDL_DEB_ARCH}.deb)
# Every file of it dated SOURCE_DATE_EPOCH (cmake/source_date.sh): the
# same sources make the same package.
add_custom_target(qdl_deb
  COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/source_date.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  COMMAND ${CMAKE_COMMAND} -E echo "Wrote ${QDL_DEB}"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_dependencies(qdl_deb qdlbanr qdlview qdl_sample_board qdl_docs)

# What the package holds, its programs run from a scratch root (under the
# emulator for another machine's package) and lintian: the package is
# made by the test. Packages are made from builds without the sanitizers.
if(NOT QDL_SANITIZE AND NOT QDL_FUZZ)
  add_test(NAME package.deb COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packages/check_deb.sh
    ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${QDL_DEB} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(package.deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

# Two clean builds of the package from clones at different paths are the
# same bytes, and so are two of the Windows zip (skipped where the
# sources are no clone); a build of each, with the test's own JOBS.
if(NOT CMAKE_CROSSCOMPILING AND NOT QDL_SANITIZE AND NOT QDL_FUZZ)
  set(QDL_REPRODUCIBLE_JOBS 4)
  add_test(NAME package.reproducible COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packages/check_reproducible.sh
    ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR} ${QDL_REPRODUCIBLE_JOBS})
  set_tests_properties(package.reproducible PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800
    PROCESSORS ${QDL_REPRODUCIBLE_JOBS})
endif()

# --version and --help as help2man reads them (skipped without it; not
# under another machine's emulator, which help2man cannot start).
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME package.help2man COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packages/check_help2man.sh
    ${QDL_VERSION} $<TARGET_FILE:qdlbanr> $<TARGET_FILE:qdlview> $<TARGET_FILE:qdl_sample_board>)
  set_tests_properties(package.help2man PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The pages (qdlbanr's preview, qdlview's page) as a screen reader gets
# them, from Chromium's accessibility tree over its DevTools protocol on a
# pipe (Python alone; skipped without Chromium or Python).
find_program(QDL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QDL_PYTHON3 python3)
if(QDL_PYTHON3 AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME pages.accessibility COMMAND ${QDL_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/pages/accessibility.py
    $<TARGET_FILE:qdlbanr> $<TARGET_FILE:qdlview> $<TARGET_FILE:qdl_sample_board>)
  set_tests_properties(pages.accessibility PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# The bash completion of both programs in an interactive bash with
# bash-completion, typed in tmux (skipped without either), and shellcheck.
add_test(NAME package.completion COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packages/check_completion.sh
  ${CMAKE_SOURCE_DIR})
set_tests_properties(package.completion PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The run's figures (qdlbanr --stats) against their schema and against the
# banners of the same run, with python3-jsonschema (skipped without it).
add_test(NAME stats.document COMMAND sh ${CMAKE_SOURCE_DIR}/tests/stats/check_stats.sh
  ${CMAKE_SOURCE_DIR}/doc/qdlbanr-stats.schema.json $<TARGET_FILE:qdlbanr> $<TARGET_FILE:qdl_sample_board>
  ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(stats.document PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
# The run's metrics (qdlbanr --metrics) parsed as Prometheus parses them,
# with python3-prometheus-client (skipped without it), against the
# document of the same run.
add_test(NAME stats.metrics COMMAND sh ${CMAKE_SOURCE_DIR}/tests/stats/check_metrics.sh
  $<TARGET_FILE:qdlbanr> $<TARGET_FILE:qdl_sample_board> ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(stats.metrics PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# The Windows operator's zip (cmake/windows_zip.cmake), made by a Windows
# build of this machine's, QDL_WINDOWS_BUILD (the Makefile's build-win/),
# configured by the test where it is not, and checked as an operator gets
# it.
if(NOT CMAKE_CROSSCOMPILING AND NOT QDL_SANITIZE AND NOT QDL_FUZZ)
  set(QDL_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows CACHE PATH
    "The Windows build in which the test package.windows_zip makes the zip")
  set(QDL_ZIP_JOBS 4)
  add_test(NAME package.windows_zip COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packages/check_windows_zip.sh
    ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR} ${QDL_WINDOWS_BUILD}
    ${QDL_WINDOWS_BUILD}/qdlbanr-${QDL_VERSION}-windows-x64.zip ${QDL_ZIP_JOBS})
  set_tests_properties(package.windows_zip PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800
    PROCESSORS ${QDL_ZIP_JOBS})
endif()

# The flags Debian builds its packages with, as dpkg-buildflags gives
# them (for the target's architecture in a cross build): the hardening
# (fortified libc calls, the stack protector, all symbols bound at
# start-up) and the build's paths mapped to "." (reproducible builds). Their -O and -g are left out: the build type chooses those,
# and the package is stripped. Without dpkg-buildflags, the same
# hardening by hand. Not in the sanitizer and fuzz builds, whose
# runtimes replace those calls.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QDL_SANITIZE AND NOT QDL_FUZZ)
  find_program(QDL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(QDL_DPKG_BUILDFLAGS)
    # All of dpkg's hardening (bound at start-up too), unless the
    # packager's environment chooses.
    set(options)
    if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
      set(options DEB_BUILD_MAINT_OPTIONS=hardening=+all)
    endif()
    if(CMAKE_CROSSCOMPILING)
      list(APPEND options DEB_HOST_ARCH=${QDL_DEBIAN_ARCH})
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${options} ${QDL_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
      set(QDL_DEB_${kind} ${flags})
    endforeach()
  else()
    set(QDL_DEB_CPPFLAGS -D_FORTIFY_SOURCE=2)
    set(QDL_DEB_CXXFLAGS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -fstack-protector-strong -Wformat
      -Werror=format-security)
    set(QDL_DEB_LDFLAGS -Wl,-z,relro -Wl,-z,now)
  endif()
  message(STATUS "The package's flags: ${QDL_DEB_CPPFLAGS} ${QDL_DEB_CXXFLAGS} ${QDL_DEB_LDFLAGS}")
  foreach(target qdlcore qdlbanr qdlview qdl_sample_board qdlpng)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${QDL_DEB_CPPFLAGS} ${QDL_DEB_CXXFLAGS})
      target_link_options(${target} PRIVATE ${QDL_DEB_LDFLAGS})
    endif()
  endforeach()
endif()
