# Cross-building for 64-bit ARM Linux on a Debian machine with its own parts: the cross compiler
# g++-aarch64-linux-gnu and the arm64 libraries installed beside the native ones (multiarch:
# headers under /usr/include, libraries under /usr/lib/aarch64-linux-gnu). Tests run through
# qemu-aarch64 from qemu-user.
#
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# scripts/test-arm64 installs all of it and runs the tests.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Both architectures share one root: libraries and CMake packages are looked for in the arm64
# folders (lib/aarch64-linux-gnu), programs that the build runs (moc, rcc, pkg-config) are the host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# pkg-config reads the arm64 .pc files and the architecture-independent ones, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

# Qt 6 for arm64, with its build tools (moc, rcc, uic) from the native Qt of the host.
set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt 6, whose tools the cross build runs")
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE cge_host_multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT cge_host_multiarch)
  set(cge_host_multiarch x86_64-linux-gnu)
endif()
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${cge_host_multiarch}/cmake CACHE PATH "CMake packages of the host's Qt 6")

# The ARM64 programs run through the emulator: add_test commands naming a target and
# gtest_discover_tests both go through it. The dynamic loader and the C library must come from the
# one build of libc6:arm64 in the multiarch folders (/lib/ld-linux-aarch64.so.1,
# /usr/lib/aarch64-linux-gnu), hence the root as the emulator's prefix: the cross toolchain's own
# copy under /usr/aarch64-linux-gnu is a different build, and its loader with the multiarch C
# library hangs the first thread a program starts.
find_program(CGE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CGE_QEMU_AARCH64};-L;/)
