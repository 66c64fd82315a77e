# The Windows operator's zip, qdlbanr-<version>-windows.zip: both programs,
# README.TXT (doc/windows/README.TXT.in with the marked sections of
# README.md, by doc/windows/readme.sh), the example QDLBANR.CTL, the
# copyright and the manual pages as text, every text with CR LF line ends.
# Run by the Windows build's target qdl_windows_zip:
#   cmake -DSOURCE_DIR=... -DSTAGE=... -DZIP=... -DPROGRAMS=a.exe;b.exe
#         -DVERSION=... -DGROFF=... -P windows_zip.cmake
foreach(var SOURCE_DIR STAGE ZIP PROGRAMS VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows_zip.cmake: ${var} is not given")
  endif()
endforeach()
if(NOT GROFF)
  message(FATAL_ERROR "The zip's manual pages need groff (apt-get install groff-base)")
endif()

get_filename_component(zip_dir ${ZIP} DIRECTORY)
file(GLOB old_zips ${zip_dir}/qdlbanr-*-windows.zip)
file(REMOVE_RECURSE ${STAGE} ${old_zips})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${PROGRAMS} ${SOURCE_DIR}/doc/QDLBANR.CTL DESTINATION ${STAGE})

# A text with CR LF in place of each LF.
function(write_crlf path text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

execute_process(
  COMMAND sh ${SOURCE_DIR}/doc/windows/readme.sh ${SOURCE_DIR}/README.md
    ${SOURCE_DIR}/doc/windows/README.TXT.in
  OUTPUT_FILE ${STAGE}/README.TXT RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "doc/windows/readme.sh failed (${status})")
endif()
file(READ ${SOURCE_DIR}/doc/copyright copyright)
write_crlf(${STAGE}/COPYRIGHT.TXT "${copyright}")
include(${CMAKE_CURRENT_LIST_DIR}/man_version.cmake)
foreach(page qdlbanr qdlview)
  string(TOUPPER ${page} name)
  qdl_versioned_page(${SOURCE_DIR}/man/${page}.1 ${STAGE}/${page}.1 ${VERSION})
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${STAGE}/${page}.1
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff failed on man/${page}.1 (${status})")
  endif()
  write_crlf(${STAGE}/${name}.TXT "${text}")
  file(REMOVE ${STAGE}/${page}.1)
endforeach()

file(GLOB files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${files}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The zip could not be made (${status})")
endif()
message(STATUS "Wrote ${ZIP}")
