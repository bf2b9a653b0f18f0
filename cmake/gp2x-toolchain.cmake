# Cross build for the console itself (GP2X: ARM920T, ARMv4T, little-endian,
# soft float) with a cross SDK that holds the console's SDL 1.2 and SDL_gfx.
#
#   cmake -S . -B build-gp2x -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake \
#         -DGP2X_SDK=/opt/open2x/gcc-4.1.1-glibc-2.3.6 -DCMAKE_BUILD_TYPE=MinSizeRel \
#         -DQUILLET_TESTS=OFF -DQUILLET_BENCH=OFF -DQUILLET_TOOLS=OFF
#   cmake --build build-gp2x --target package-card    # -> build-gp2x/card/quillet/
#
# Variables (each also read from the environment of the same name):
#   GP2X_SDK      the SDK's root: its compilers are ${GP2X_SDK}/bin/${GP2X_PREFIX}gcc
#                 and g++. Required.
#   GP2X_PREFIX   the tools' prefix, default "arm-open2x-linux-".
#   GP2X_SYSROOT  the console's headers and libraries: include/SDL/SDL.h,
#                 lib/libSDL.a, lib/libSDL_gfx.a and lib/pkgconfig/ with sdl.pc
#                 and SDL_gfx.pc. Default ${GP2X_SDK}/<prefix without its last '-'>.
#                 An SDK that ships only sdl-config needs the two .pc files
#                 written once, e.g. for SDL_gfx:
#                   prefix=<GP2X_SYSROOT>
#                   Name: SDL_gfx
#                   Version: 2.0
#                   Requires: sdl
#                   Libs: -L${prefix}/lib -lSDL_gfx
#                   Cflags: -I${prefix}/include/SDL
#   GP2X_STATIC   ON (default): link everything in. The console's firmware
#                 carries an old C library and no SDL of its own.
#
# The editor is C++17: the SDK's g++ must be GCC 7 or newer. The SDKs of the
# console's own time (GCC 4.x) are not; a current arm-linux-gnueabi GCC with
# the console's SDL built for it serves, as long as its C and C++ libraries
# were built for ARMv4T too (Debian's armel ones are ARMv5T).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

foreach(variable GP2X_SDK GP2X_PREFIX GP2X_SYSROOT GP2X_STATIC)
  if(NOT DEFINED ${variable} AND DEFINED ENV{${variable}})
    set(${variable} "$ENV{${variable}}")
  endif()
endforeach()
if(NOT GP2X_SDK)
  message(FATAL_ERROR "gp2x-toolchain: set GP2X_SDK to the cross SDK's root folder")
endif()
if(NOT GP2X_PREFIX)
  set(GP2X_PREFIX arm-open2x-linux-)
endif()
if(NOT GP2X_SYSROOT)
  string(REGEX REPLACE "-$" "" triple "${GP2X_PREFIX}")
  set(GP2X_SYSROOT ${GP2X_SDK}/${triple})
endif()
if(NOT DEFINED GP2X_STATIC)
  set(GP2X_STATIC ON)
endif()
# try_compile runs this file again in a fresh project: hand them on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GP2X_SDK GP2X_PREFIX GP2X_SYSROOT GP2X_STATIC)

set(CMAKE_C_COMPILER ${GP2X_SDK}/bin/${GP2X_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${GP2X_SDK}/bin/${GP2X_PREFIX}g++)
set(CMAKE_C_FLAGS_INIT "-march=armv4t -mtune=arm920t -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -mtune=arm920t -D_FILE_OFFSET_BITS=64")
if(GP2X_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  # A static SDL needs what its shared library would have pulled in.
  set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread -lm -ldl" CACHE STRING "" FORCE)
endif()

set(CMAKE_FIND_ROOT_PATH ${GP2X_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the console's .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${GP2X_SYSROOT}/lib/pkgconfig:${GP2X_SYSROOT}/usr/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
