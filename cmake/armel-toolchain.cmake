# Cross build for 32-bit little-endian ARM with Debian's armel toolchain
# (crossbuild-essential-armel): soft float like the console, but the EABI,
# where the console's stock kernel runs the old ABI, so nothing built with it
# runs there. scripts/arm-test uses it to build and run the tests under
# qemu-arm, scripts/card-measure to count instructions.
#
#   QUILLET_ARM_SYSROOT  folder with SDL 1.2, SDL_gfx and GoogleTest built for
#                        armel (include/, lib/, lib/pkgconfig/)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

# Large-file interfaces: under qemu-user the host's 64-bit kernel hands out
# 64-bit directory offsets (ext4's hash cookies), which the 32-bit readdir()
# refuses with EOVERFLOW, so a folder would read as empty.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")

# try_compile runs this file again in a fresh project: hand the sysroot on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLET_ARM_SYSROOT)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi ${QUILLET_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the ARM .pc files, never the host's.
if(QUILLET_ARM_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR} "${QUILLET_ARM_SYSROOT}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Test discovery and ctest run the ARM executables through user-mode qemu,
# with the armel C and C++ libraries as the loader's root, on an ARM926: the
# console's own ARM920T (ARMv4T) cannot run Debian's ARMv5T libraries, and
# this is the nearest core that can.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm926 -L /usr/arm-linux-gnueabi)
