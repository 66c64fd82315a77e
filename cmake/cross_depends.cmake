# Run by CPack for another machine's .deb (CPACK_PROJECT_CONFIG_FILE): its
# dependencies by dpkg-shlibdeps, from the libraries of Debian's cross
# packages (/usr/<triple>/lib), named as the target's own packages are:
# "libc6:armhf" is libc6, "libgcc-s1-armhf-cross" is libgcc-s1.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(work ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/cross-depends)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
# dpkg-shlibdeps reads the package's name from a control file.
file(WRITE ${work}/debian/control
  "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: ${CPACK_QDL_CROSS_ARCH}\n")
execute_process(
  COMMAND dpkg-shlibdeps -O -l${CPACK_QDL_CROSS_LIBRARIES} ${CPACK_QDL_BINARIES}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE shlibs ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT shlibs MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${status}):\n${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=([^\n]*).*" "\\1" depends "${shlibs}")
string(REPLACE ":${CPACK_QDL_CROSS_ARCH}" "" depends "${depends}")
string(REPLACE "-${CPACK_QDL_CROSS_ARCH}-cross" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "Depends: ${depends}")
