# How the Windows executable's image is made with the MinGW-w64 tools: its resource script
# and the link options that give the image header its properties. The check in
# resources/tests builds a small image with exactly these; a Windows build of the client
# uses the same.

# Compiled by windres with the repository root as an include folder (-I).
set(CORVANE_WINDOWS_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/corvane.rc)

# GUI subsystem (no console window), minimum OS and subsystem version 6.0, relocatable
# with high-entropy address randomisation, DEP compatible, terminal-server aware, and a
# main-thread stack of 1 MiB reserved / 4 KiB committed. The 64-bit linker marks every
# image large-address aware on its own.
set(CORVANE_MINGW_LINK_OPTIONS
  -mwindows
  -Wl,--major-os-version,6 -Wl,--minor-os-version,0
  -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0
  -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat -Wl,--tsaware
  -Xlinker --stack -Xlinker 1048576,4096
)

# The MinGW-w64 linker always fills in the image checksum; the image carries none, so this
# step, run on the linked image, sets it back to 0.
set(CORVANE_CLEAR_PE_CHECKSUM ${CMAKE_CURRENT_LIST_DIR}/clear_pe_checksum.py)
