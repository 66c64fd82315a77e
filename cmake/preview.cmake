# The VGA font of qdlview's pictures and of the pages (qdlview --html,
# qdlbanr --preview): converted at build time from Debian's console fonts
# (console-setup-linux puts them in /usr/share/consolefonts) by
# tools/font_convert.cc, which needs zlib, into a glyph table and the same
# glyphs as a web font. Without the fonts the pages draw the browser's
# monospace font. qdlview --png also needs libpng; without it, or without
# the fonts, qdlview is built without pictures and --png says so in one
# line.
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

# A cross build runs its converter under the emulator, which needs the
# target's zlib; or the converter of a build for this machine, which makes
# the same glyphs (QDL_HOST_FONT_CONVERT, which make test-cross gives).
set(QDL_HOST_FONT_CONVERT "" CACHE FILEPATH
  "A cross build's font converter: the qdl_font_convert of a build for this machine")
if((ZLIB_FOUND OR QDL_HOST_FONT_CONVERT) AND NOT QDL_FONTS_MISSING)
  set(QDL_HAVE_VGA_FONT ON)
  if(QDL_HOST_FONT_CONVERT)
    set(QDL_FONT_CONVERT ${QDL_HOST_FONT_CONVERT})
  else()
    add_executable(qdl_font_convert tools/font_convert.cc tools/truetype.cc src/console/cp437.cc
      src/text/base64.cc)
    target_include_directories(qdl_font_convert PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(qdl_font_convert PRIVATE qdl_flags ZLIB::ZLIB)
    set(QDL_FONT_CONVERT qdl_font_convert)
  endif()
  set(QDL_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/vga_font.cc)
  set(QDL_WEBFONT_SOURCE ${CMAKE_BINARY_DIR}/generated/vga_webfont.cc)
  add_custom_command(OUTPUT ${QDL_FONT_SOURCE} ${QDL_WEBFONT_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${QDL_FONT_CONVERT} ${QDL_FONT_SOURCE} ${QDL_WEBFONT_SOURCE} ${QDL_FONT_FILES}
    DEPENDS ${QDL_FONT_CONVERT} ${QDL_FONT_FILES}
    COMMENT "Converting the console fonts ${QDL_CONSOLE_FONTS} for qdlview's pictures and the pages"
    VERBATIM)
  target_sources(qdlcore PRIVATE ${QDL_WEBFONT_SOURCE})
else()
  set(QDL_HAVE_VGA_FONT OFF)
  include(cmake/no_webfont.cmake)
endif()

# For the Makefile: whether a cross build can take this build's converter.
set(QDL_HAVE_VGA_FONT ${QDL_HAVE_VGA_FONT} CACHE INTERNAL "The console fonts were converted")

if(PNG_FOUND AND QDL_HAVE_VGA_FONT)
  set(QDL_HAVE_PNG ON)
  add_library(qdlpng STATIC ${QDL_PNG_SOURCES} ${QDL_FONT_SOURCE})
  target_link_libraries(qdlpng PUBLIC qdlcore PNG::PNG)
  target_compile_definitions(qdlpng PUBLIC QDL_HAVE_PNG)
  target_link_libraries(qdlview PRIVATE qdlpng)
else()
  set(QDL_HAVE_PNG OFF)
endif()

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
if(NOT QDL_HAVE_VGA_FONT)
  message(STATUS "The pages are drawn without the VGA font, and qdlview is built without --png: missing ${why}")
elseif(NOT QDL_HAVE_PNG)
  message(STATUS "qdlview is built without --png: missing ${why}")
endif()

# What `make` looks for to configure again (the Makefile): the files whose
# appearance says that an optional dependency this configure missed has
# been installed since. Only files missing now are listed.
set(QDL_APPEARING)
foreach(prefix IN LISTS CMAKE_SYSTEM_PREFIX_PATH)
  if(NOT PNG_FOUND)
    list(APPEND QDL_APPEARING ${prefix}/include/png.h)
  endif()
  if(NOT ZLIB_FOUND)
    list(APPEND QDL_APPEARING ${prefix}/include/zlib.h)
  endif()
endforeach()
foreach(font IN LISTS QDL_FONTS_MISSING)
  list(APPEND QDL_APPEARING ${QDL_CONSOLE_FONT_DIR}/${font})
endforeach()
