# The Windows operator's zip, qdlbanr-<version>-windows.zip: the programs
# (qdlbanr, qdlview and the sample board's), stripped; README.TXT
# (doc/windows/README.TXT.in with the marked sections of README.md, by
# doc/windows/readme.sh), the example QDLBANR.CTL, COPYRIGHT.TXT
# (doc/windows/COPYRIGHT.TXT.in with LICENSE) and the Windows manuals as
# text (man/*.1 with the register windows set), every text with CR LF line
# ends; then SHA256SUMS beside the zip. Run by the Windows build's target qdl_windows_zip:
#   cmake -DSOURCE_DIR=... -DSTAGE=... -DZIP=... -DPROGRAMS=a.exe;b.exe
#         -DVERSION=... -DGROFF=... -DSTRIP=... -DZIP_TOOL=... -P windows_zip.cmake
foreach(var SOURCE_DIR STAGE ZIP PROGRAMS VERSION STRIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows_zip.cmake: ${var} is not given")
  endif()
endforeach()
if(NOT GROFF)
  message(FATAL_ERROR "The zip's manual pages need groff (apt-get install groff-base)")
endif()

get_filename_component(zip_dir ${ZIP} DIRECTORY)
file(GLOB old_zips ${zip_dir}/qdlbanr-*-windows*.zip)
file(REMOVE_RECURSE ${STAGE} ${old_zips})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${PROGRAMS} ${SOURCE_DIR}/doc/QDLBANR.CTL DESTINATION ${STAGE})
# The programs without their symbols and debugging sections; their
# resources (the version, the manifest) stay.
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} --strip-all ${STAGE}/${name} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${STRIP} failed on ${name} (${status})")
  endif()
endforeach()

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
file(READ ${SOURCE_DIR}/doc/windows/COPYRIGHT.TXT.in copyright)
file(READ ${SOURCE_DIR}/LICENSE license)
string(REPLACE "@LICENSE@\n" "${license}" copyright "${copyright}")
write_crlf(${STAGE}/COPYRIGHT.TXT "${copyright}")
include(${CMAKE_CURRENT_LIST_DIR}/man_version.cmake)
foreach(page qdlbanr qdlview)
  string(TOUPPER ${page} name)
  qdl_versioned_page(${SOURCE_DIR}/man/${page}.1 ${STAGE}/${page}.1 ${VERSION})
  # The page's Windows form: what holds on Windows alone.
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rwindows=1 ${STAGE}/${page}.1
    OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff failed on man/${page}.1 (${status}):\n${warnings}")
  endif()
  write_crlf(${STAGE}/${name}.TXT "${text}")
  file(REMOVE ${STAGE}/${page}.1)
endforeach()

file(GLOB files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
# Every entry dated SOURCE_DATE_EPOCH (cmake/source_date.sh sets it), in
# UTC, as a zip's times are local ones, and nothing else of the staged
# files kept (zip -X: no owners, no access or change times), so that the
# same sources make the same zip.
if(NOT ZIP_TOOL)
  message(FATAL_ERROR "The zip is made by zip (apt-get install zip)")
endif()
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  string(TIMESTAMP epoch "%s" UTC)
else()
  set(epoch $ENV{SOURCE_DATE_EPOCH})
endif()
execute_process(COMMAND touch -d @${epoch} ${files} WORKING_DIRECTORY ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_TOOL} -X -q -D ${ZIP} ${files}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The zip could not be made (${status})")
endif()
# SHA256SUMS beside the zip, as sha256sum writes it (sha256sum -c
# SHA256SUMS; on Windows, Get-FileHash's Hash in lower case).
get_filename_component(zip_name ${ZIP} NAME)
file(SHA256 ${ZIP} zip_sum)
file(WRITE ${zip_dir}/SHA256SUMS "${zip_sum}  ${zip_name}\n")
message(STATUS "Wrote ${ZIP} and ${zip_dir}/SHA256SUMS")
