# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake or
# cmake/mingw-w64-i686.cmake), included
# by the top CMakeLists.txt once qdlcore, qdlbanr and qdlview are defined;
# the test executable is made there, from the lists it names per OS.

# qdlview for Windows has no pictures: there is no libpng for the target,
# and --png says so in one line.
set(QDL_HAVE_PNG OFF)
message(STATUS "qdlview for Windows is built without --png")
# Nor the VGA web font of the pages, which is converted by a tool that the
# build runs: the pages draw the browser's monospace font.
include(cmake/no_webfont.cmake)

include(cmake/googletest_source.cmake)

# The Restart Manager, which names the programs that hold a banner open.
target_link_libraries(qdlcore PUBLIC rstrtmgr)

# What Windows shows of each program: a version resource (product,
# version, copyright, description) and an application manifest
# (cmake/windows_program.rc.in, windows_program.manifest.in). The numeric
# version that Windows wants, four numbers, is the version's digit runs and
# letters in order, a letter by its place in the alphabet: 2.15g3 is
# 2.15.7.3. The copyright is LICENSE's line. The manifest makes the
# programs long-path aware, runs them as the user who starts them, and
# names the systems they know. It keeps the system's ANSI code page: the
# arguments arrive in it, and qdlview's file arguments and a preview's
# page name are taken one byte a character there (a "?" of a wildcard is
# one byte, a device name's superscript digit the byte 0xB9), which a
# UTF-8 code page, with characters of several bytes, would break; the
# board's own names are code page 437 whatever the code page is.
enable_language(RC)
# The machine, as the manifest and the zip's name give it: x64 (64-bit
# Windows) or x86 (32-bit Windows, and 64-bit Windows too).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(QDL_RC_ARCHITECTURE x86)
  set(QDL_WINDOWS_MACHINE x86)
else()
  set(QDL_RC_ARCHITECTURE amd64)
  set(QDL_WINDOWS_MACHINE x64)
endif()
string(REGEX MATCHALL "[0-9]+|[A-Za-z]" parts "${QDL_VERSION}")
set(QDL_RC_NUMBERS)
foreach(part IN LISTS parts)
  if(part MATCHES "^[A-Za-z]$")
    string(TOLOWER ${part} letter)
    string(FIND "abcdefghijklmnopqrstuvwxyz" ${letter} place)
    math(EXPR part "${place} + 1")
  endif()
  list(LENGTH QDL_RC_NUMBERS count)
  if(count LESS 4)
    list(APPEND QDL_RC_NUMBERS ${part})
  endif()
endforeach()
list(LENGTH QDL_RC_NUMBERS count)
while(count LESS 4)
  list(APPEND QDL_RC_NUMBERS 0)
  math(EXPR count "${count} + 1")
endwhile()
list(JOIN QDL_RC_NUMBERS "," QDL_RC_VERSION_NUMBERS)
list(JOIN QDL_RC_NUMBERS "." QDL_RC_VERSION_DOTS)
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QDL_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9-]+ " "" QDL_RC_AUTHORS "${QDL_RC_COPYRIGHT}")
string(APPEND QDL_RC_COPYRIGHT ", MIT License")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
set(QDL_RC_qdlbanr "qdlbanr, file area banners for a Quendle board")
set(QDL_RC_qdlview "qdlview, a Quendle board's banners and display files as the board shows them")
set(QDL_RC_qdl_sample_board "qdlbanr-sample-board, a small sample Quendle board to try qdlbanr on")
foreach(target qdlbanr qdlview qdl_sample_board)
  get_target_property(program ${target} OUTPUT_NAME)
  if(NOT program)
    set(program ${target})
  endif()
  set(QDL_RC_NAME ${program})
  set(QDL_RC_DESCRIPTION ${QDL_RC_${target}})
  set(QDL_RC_MANIFEST ${CMAKE_BINARY_DIR}/resources/${program}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows_program.manifest.in ${QDL_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows_program.rc.in
    ${CMAKE_BINARY_DIR}/resources/${program}.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/resources/${program}.rc PROPERTIES
    OBJECT_DEPENDS ${QDL_RC_MANIFEST})
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/resources/${program}.rc)
endforeach()

# The programs' headers dated SOURCE_DATE_EPOCH (the linker takes it from
# the environment; cmake/source_date.sh), so that the same sources make
# the same programs.
set_property(TARGET qdlbanr qdlview qdl_sample_board PROPERTY CXX_LINKER_LAUNCHER
  sh ${CMAKE_SOURCE_DIR}/cmake/source_date.sh ${CMAKE_SOURCE_DIR})

# make package-windows: the operator's zip (cmake/windows_zip.cmake),
# QDL_WINDOWS_ZIP, one a machine, and SHA256SUMS beside it.
find_program(QDL_GROFF groff)
find_program(QDL_ZIP_TOOL zip)
set(QDL_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/qdlbanr-${QDL_VERSION}-windows-${QDL_WINDOWS_MACHINE}.zip)
add_custom_target(qdl_windows_zip
  COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/source_date.sh ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/package
    -DZIP=${QDL_WINDOWS_ZIP}
    "-DPROGRAMS=$<TARGET_FILE:qdlbanr>;$<TARGET_FILE:qdlview>;$<TARGET_FILE:qdl_sample_board>"
    -DVERSION=${QDL_VERSION} -DGROFF=${QDL_GROFF} -DSTRIP=${CMAKE_STRIP}
    -DZIP_TOOL=${QDL_ZIP_TOOL}
    -P ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
  VERBATIM)
add_dependencies(qdl_windows_zip qdlbanr qdlview qdl_sample_board)
