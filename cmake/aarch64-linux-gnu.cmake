# Builds Quillfen for 64-bit ARM Linux on a Debian machine of another architecture, with
# Debian's cross compiler (g++-aarch64-linux-gnu) and the arm64 libraries installed beside the
# native ones (dpkg --add-architecture arm64; libgtk2.0-dev:arm64). The tests run the arm64
# programs under QEMU (qemu-user). install_arm64_packages in scripts/deps.sh installs all of it.
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries live in the machine's own tree, in their multiarch folders; pkg-config
# looks only there and in the folder for all architectures.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 C library's own loader (libc6:arm64) finds the multiarch libraries.
find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /)

