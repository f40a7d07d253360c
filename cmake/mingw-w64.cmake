# Cross-compiles a Windows console program on Debian with mingw-w64 and runs its tests under Wine:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# The -posix compilers carry the thread model that GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and packages come from the mingw sysroot only, so that the build machine's own GoogleTest
# never reaches the cross build; programs are those of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked, every .exe needs only the system's own DLLs. Windows gives a program 1 MB of stack
# unless the image asks for more; loading a model nested 1024 levels deep recurses far beyond that.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,67108864")

find_program(KNOBFLIP_WINE wine)
if(KNOBFLIP_WINE)
  # Through a runner that starts a program again where Wine ended it before it ran (see the script).
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run-under-wine;${KNOBFLIP_WINE}")
  # Wine shows the build machine's root as drive Z:, where the tests find the real LDraw data
  # whatever their working directory.
  get_filename_component(knobflip_shared "${CMAKE_CURRENT_LIST_DIR}/../../shared" ABSOLUTE)
  set(KNOBFLIP_SHARED_DIR "Z:${knobflip_shared}" CACHE PATH
      "Folder with the real LDraw library data used by the integration tests")
endif()
