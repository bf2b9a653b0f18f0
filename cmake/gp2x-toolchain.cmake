# Cross build for the console itself (GP2X: ARM920T, ARMv4T, little-endian,
# no FPU; stock firmware with Linux 2.4.25, the old ARM ABI and glibc 2.3.x)
# with an open2x SDK: the toolchain arm-open2x-linux with SDL 1.2 and SDL_gfx
# built for it. scripts/open2x-sdk builds one from the open2x sources
# (binutils 2.16.1, GCC 4.0.2, glibc 2.3.6, SDL 1.2.9, SDL_gfx 2.0.13) into
# /opt/open2x/gcc-4.0.2-glibc-2.3.6, the default here, and CI builds and
# checks the card with it (scripts/card-test).
#
#   cmake -S . -B build-gp2x -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake \
#         -DCMAKE_BUILD_TYPE=MinSizeRel -DQUILLET_TESTS=OFF -DQUILLET_BENCH=OFF -DQUILLET_TOOLS=OFF
#   cmake --build build-gp2x --target package-card    # -> build-gp2x/card/quillet/
#
# Only a toolchain of that kind serves. The stock kernel runs binaries of the
# old ABI (OABI) only, and GCC dropped its OABI Linux target after 4.7, so a
# current GCC (Debian's arm-linux-gnueabi, say) makes EABI binaries the
# console does not run. GCC 4.0 and 4.1 compile C++98 only, which is why the
# editor's sources are gnu++98 (scripts/console-check holds them to it, and
# to glibc 2.3.6, Linux 2.4.25 and ARMv4T). Other open2x SDKs owners have
# (GCC 4.1.1 with glibc 2.3.6 in /opt/open2x/gcc-4.1.1-glibc-2.3.6, or a
# glibc 2.3.5) are taken with GP2X_SDK pointed at them; they are not built or
# tried here. Of what differs between glibc 2.3.5 and 2.3.6 the card calls
# only posix_fallocate, broken in 2.3.5, and no longer calls it
# (docs/console.md says how that was checked).
#
# Variables (each also read from the environment of the same name):
#   GP2X_SDK      the toolchain's folder: its compilers are
#                 ${GP2X_SDK}/bin/${GP2X_PREFIX}gcc and g++. Default
#                 /opt/open2x/gcc-4.0.2-glibc-2.3.6, where scripts/open2x-sdk
#                 builds it.
#   GP2X_PREFIX   the tools' prefix, default "arm-open2x-linux-".
#   GP2X_LIBS     the folder holding include/SDL/SDL.h, lib/libSDL.a and
#                 lib/libSDL_gfx.a. Default: ${GP2X_SDK} itself, where open2x's
#                 library packages install them, or else
#                 ${GP2X_SDK}/<prefix without its last '-'>. Where it has no
#                 lib/pkgconfig/sdl.pc and SDL_gfx.pc (open2x ships sdl-config
#                 only), this file writes the two into the build folder.
#   GP2X_STATIC   ON (default): link everything in. The firmware's own
#                 libraries are not those the SDK built against, and it
#                 carries no SDL_gfx.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

foreach(variable GP2X_SDK GP2X_PREFIX GP2X_LIBS GP2X_STATIC)
  if(NOT DEFINED ${variable} AND DEFINED ENV{${variable}})
    set(${variable} "$ENV{${variable}}")
  endif()
endforeach()
if(NOT GP2X_SDK)
  set(GP2X_SDK /opt/open2x/gcc-4.0.2-glibc-2.3.6)
endif()
if(NOT GP2X_PREFIX)
  set(GP2X_PREFIX arm-open2x-linux-)
endif()
if(NOT EXISTS ${GP2X_SDK}/bin/${GP2X_PREFIX}g++)
  message(FATAL_ERROR "gp2x-toolchain: no ${GP2X_SDK}/bin/${GP2X_PREFIX}g++: set GP2X_SDK to the "
    "open2x toolchain's folder (the one holding bin/${GP2X_PREFIX}g++)")
endif()
if(NOT GP2X_LIBS)
  string(REGEX REPLACE "-$" "" triple "${GP2X_PREFIX}")
  foreach(folder ${GP2X_SDK} ${GP2X_SDK}/${triple})
    if(NOT GP2X_LIBS AND EXISTS ${folder}/lib/libSDL.a)
      set(GP2X_LIBS ${folder})
    endif()
  endforeach()
endif()
if(NOT GP2X_LIBS OR NOT EXISTS ${GP2X_LIBS}/include/SDL/SDL.h OR NOT EXISTS ${GP2X_LIBS}/lib/libSDL_gfx.a)
  message(FATAL_ERROR "gp2x-toolchain: no SDL for the console found (include/SDL/SDL.h, lib/libSDL.a and "
    "lib/libSDL_gfx.a under ${GP2X_SDK}): install open2x's libraries, or set GP2X_LIBS to their folder")
endif()
if(NOT DEFINED GP2X_STATIC)
  set(GP2X_STATIC ON)
endif()
# try_compile runs this file again in a fresh project: hand them on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GP2X_SDK GP2X_PREFIX GP2X_LIBS GP2X_STATIC)

set(CMAKE_C_COMPILER ${GP2X_SDK}/bin/${GP2X_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${GP2X_SDK}/bin/${GP2X_PREFIX}g++)
# The standard is named here as well as on the targets: GCC 4.1's defaults
# are CMake's guess, and the flag is the same either way.
# 64-bit file offsets, as scripts/console-check compiles the card's objects:
# with 32-bit ones glibc's readdir fails (EOVERFLOW) on every folder whose
# entries' offsets do not fit 32 bits, as a 64-bit machine's file systems
# give them to qemu-arm; the stock kernel has every 64-bit call they use.
set(CMAKE_C_FLAGS_INIT "-march=armv4t -mtune=arm920t -msoft-float -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -mtune=arm920t -msoft-float -D_FILE_OFFSET_BITS=64 -std=gnu++98")
if(GP2X_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  # A static SDL needs what its shared library would have pulled in.
  set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread -lm -ldl" CACHE STRING "" FORCE)
endif()

set(CMAKE_FIND_ROOT_PATH ${GP2X_LIBS} ${GP2X_SDK})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the console's .pc files, never the host's: the SDK's own, or two
# written here from its library folder (what sdl-config --static-libs says).
# A try_compile's own project (a throw-away folder) needs neither.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(EXISTS ${GP2X_LIBS}/lib/pkgconfig/sdl.pc AND EXISTS ${GP2X_LIBS}/lib/pkgconfig/SDL_gfx.pc)
  set(ENV{PKG_CONFIG_LIBDIR} "${GP2X_LIBS}/lib/pkgconfig")
elseif(NOT in_try_compile)
  set(pc_folder ${CMAKE_BINARY_DIR}/gp2x-pkgconfig)
  file(WRITE ${pc_folder}/sdl.pc "prefix=${GP2X_LIBS}
Name: sdl
Description: the console's SDL 1.2 (open2x)
Version: 1.2
Libs: -L\${prefix}/lib -lSDL -lpthread
Cflags: -I\${prefix}/include/SDL -D_GNU_SOURCE=1 -D_REENTRANT
")
  file(WRITE ${pc_folder}/SDL_gfx.pc "prefix=${GP2X_LIBS}
Name: SDL_gfx
Description: the console's SDL_gfx (open2x)
Version: 2.0
Requires: sdl
Libs: -L\${prefix}/lib -lSDL_gfx
Cflags: -I\${prefix}/include/SDL
")
  set(ENV{PKG_CONFIG_LIBDIR} "${pc_folder}")
endif()
set(ENV{PKG_CONFIG_PATH} "")
