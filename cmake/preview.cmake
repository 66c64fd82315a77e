# qdlview --png: libpng and an 8 by 16 VGA font converted at build time
# from Debian's console fonts (console-setup-linux puts them in
# /usr/share/consolefonts) by tools/font_convert.cc. Without either,
# qdlview is built without pictures and --png says so in one line.
set(QDL_CONSOLE_FONT_DIR /usr/share/consolefonts CACHE PATH
  "Where the console fonts for qdlview's pictures are")
set(QDL_CONSOLE_FONTS "FullGreek-VGA16.psf.gz;Uni2-VGA16.psf.gz" CACHE STRING
  "The console fonts of qdlview's pictures, in the order their glyphs are taken")

find_package(PNG)
find_package(ZLIB)
set(QDL_FONT_FILES)
set(QDL_FONTS_MISSING)
foreach(font IN LISTS QDL_CONSOLE_FONTS)
  if(EXISTS ${QDL_CONSOLE_FONT_DIR}/${font})
    list(APPEND QDL_FONT_FILES ${QDL_CONSOLE_FONT_DIR}/${font})
  else()
    list(APPEND QDL_FONTS_MISSING ${font})
  endif()
endforeach()

if(PNG_FOUND AND ZLIB_FOUND AND NOT QDL_FONTS_MISSING)
  set(QDL_HAVE_PNG ON)
  add_executable(qdl_font_convert tools/font_convert.cc src/platform/cp437.cc)
  target_include_directories(qdl_font_convert PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(qdl_font_convert PRIVATE qdl_flags ZLIB::ZLIB)
  set(QDL_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/vga_font.cc)
  add_custom_command(OUTPUT ${QDL_FONT_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND qdl_font_convert ${QDL_FONT_SOURCE} ${QDL_FONT_FILES}
    DEPENDS qdl_font_convert ${QDL_FONT_FILES}
    COMMENT "Converting the console fonts ${QDL_CONSOLE_FONTS} for qdlview's pictures"
    VERBATIM)
  add_library(qdlpng STATIC ${QDL_PNG_SOURCES} ${QDL_FONT_SOURCE})
  target_link_libraries(qdlpng PUBLIC qdlcore PNG::PNG)
  target_compile_definitions(qdlpng PUBLIC QDL_HAVE_PNG)
  target_link_libraries(qdlview PRIVATE qdlpng)
else()
  set(QDL_HAVE_PNG OFF)
  set(why)
  if(NOT PNG_FOUND)
    list(APPEND why "libpng (apt-get install libpng-dev)")
  endif()
  if(NOT ZLIB_FOUND)
    list(APPEND why "zlib (apt-get install zlib1g-dev)")
  endif()
  if(QDL_FONTS_MISSING)
    list(APPEND why "${QDL_FONTS_MISSING} in ${QDL_CONSOLE_FONT_DIR} (apt-get install console-setup-linux)")
  endif()
  list(JOIN why ", " why)
  message(STATUS "qdlview is built without --png: missing ${why}")
endif()
