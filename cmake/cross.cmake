# A build for another Linux machine (cmake/linux-<arch>.cmake), included by
# the top CMakeLists.txt: GoogleTest from its sources, and the programs
# under test started through the emulator as the test executable is.

include(cmake/googletest_source.cmake)

# A test starts the programs by their path, itself (fork, exec) or through
# a shell, tmux, setpriv: each gets a script of the build that runs the
# program through the emulator, so every child is emulated as its parent
# is, with no binfmt_misc registration on the machine.
# qdl_emulated(TARGET VAR): VAR is the script's path.
function(qdl_emulated target var)
  set(script ${CMAKE_BINARY_DIR}/emulated/${target})
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT ${script}
    CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  set(${var} ${script} PARENT_SCOPE)
endfunction()
