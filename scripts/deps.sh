# Installs the Debian packages named in its arguments that are not installed yet.
# Sourced by the run and test scripts; uses apt-get as root, sudo otherwise.
install_missing_packages() {
  local missing=()
  local package name arch state native
  native=$(dpkg --print-architecture)
  # Which of them are installed, and for which architectures: one look at dpkg's database.
  local -A installed=()
  while read -r name arch state; do
    [ "$state" == ii ] && installed["$name $arch"]=1
  done < <(dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Abbrev}\n' "$@" 2>/dev/null)
  for package in "$@"; do
    # A name without an architecture means this machine's (or one for all), not another
    # architecture's of the same name.
    name=${package%%:*}
    arch=${package#*:}
    [ "$arch" == "$package" ] && arch=$native
    [ -n "${installed["$name $arch"]:-}${installed["$name all"]:-}" ] || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing ${missing[*]}" >&2
  # Another apt-get running at the same time is waited for rather than failed on.
  local wait=(-o DPkg::Lock::Timeout=900)
  as_root "apt-get update && apt-get install -y ${missing[*]}" \
    apt-get "${wait[@]}" update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive as_root "" apt-get "${wait[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

# Runs a command as root: directly when we are root, through sudo otherwise. Without sudo it
# stops, telling the user to run the first argument as root.
as_root() {
  local instead=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo --preserve-env=DEBIAN_FRONTEND "$@"
  else
    echo "Run this as root, then run this script again:" >&2
    echo "  ${instead:-$*}" >&2
    exit 1
  fi
}

# Installs what the arm64 build and its tests under QEMU need, adding arm64 to dpkg's
# architectures first: the cross compiler, the emulator, and the arm64 libraries beside the
# native ones (multiarch). The tests' X server and tools stay the native ones.
install_arm64_packages() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    as_root "dpkg --add-architecture arm64" dpkg --add-architecture arm64
  fi
  install_missing_packages "${ARM64_PACKAGES[@]}"

  # On an arm64 machine the packages' triggers write gdk-pixbuf's list of image loaders and
  # GTK's list of input methods by running arm64 programs; here they run under QEMU.
  local lib=/usr/lib/aarch64-linux-gnu
  if [ ! -s "$lib/gdk-pixbuf-2.0/2.10.0/loaders.cache" ]; then
    as_root "" qemu-aarch64 -L / "$lib/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders" --update-cache
  fi
  if [ ! -s "$lib/gtk-2.0/2.10.0/immodules.cache" ]; then
    as_root "" qemu-aarch64 -L / "$lib/libgtk2.0-0/gtk-query-immodules-2.0" --update-cache
  fi
}

# For the build scripts' --arch ARCH: installs what building for ARCH needs, and leaves in
# `arch_options` the CMake options for it, in `arch_suffix` the build folder's suffix and in
# `arch_runner` the command that runs its programs here (all empty for this machine's own).
use_architecture() {  # architecture
  arch_options=()
  arch_suffix=""
  arch_runner=()
  case "$1" in
    "$(dpkg --print-architecture)") ;;
    arm64)
      install_arm64_packages
      arch_options=("-DCMAKE_TOOLCHAIN_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." &&
        pwd)/cmake/aarch64-linux-gnu.cmake")
      arch_suffix=-arm64
      arch_runner=(qemu-aarch64 -L /)
      ;;
    *)
      echo "Builds for $(dpkg --print-architecture) and arm64, not for '$1'" >&2
      exit 2
      ;;
  esac
}

# What building and running the program needs: fonts with Arial's metrics and Cyrillic letters
# included, as the window asks for Arial; libheif, LibRaw and libjxl for the HEIF, raw and JPEG XL
# readers, libxml2 and zlib for the SVG and SVGZ reader, librsvg for the extent of what an SVG
# draws; gettext's msgfmt and po4a for the terminal mode's translations and the manual page's
# (po/). debian/control's Build-Depends name the same, but for make and g++ (build-essential
# brings them) and the fonts (a dependency of the installed package), and with Ninja
# (PACKAGING_PACKAGES); tests/package_test.sh checks that.
BUILD_PACKAGES=(cmake make g++ pkg-config libgtk2.0-dev fonts-liberation libheif-dev libraw-dev
  libjxl-dev librsvg2-dev libxml2-dev zlib1g-dev gettext po4a)
# What building the Debian package needs on top (scripts/package.sh): dpkg-buildpackage and
# debhelper, build-essential, which dpkg-buildpackage checks for, and Ninja, which the package's
# build runs (Build-Depends).
PACKAGING_PACKAGES=(build-essential debhelper dpkg-dev ninja-build)
# What the unit tests need on top (scripts/test.sh --quick): Ninja, the test and
# benchmark libraries, ImageMagick for the pictures the tests make, libtiff's tiffcp for the
# BigTIFF ones, Python and the Russian locale for the number texts and the terminal mode, with the
# C library's Russian messages (libc-l10n) that the terminal mode's Russian lines quote, the
# picture loaders that the package recommends and the SVG loader, and the references for the
# pictures' sizes: LibRaw's raw-identify for raw files, librsvg's rsvg-convert for SVG, exiftool.
# The package build's own tests need the same (Build-Depends <!nocheck>).
UNIT_TEST_PACKAGES=(ninja-build libgtest-dev libgmock-dev libbenchmark-dev imagemagick
  libtiff-tools python3 locales-all libc-l10n webp-pixbuf-loader librsvg2-common libraw-bin
  librsvg2-bin libimage-exiftool-perl)
# What the other tests need on top: an X server with a window manager and its tools, the
# accessibility module, the validators and packaging tools, clang for the sanitizer build and the
# fuzzer, valgrind; the HEIF and AVIF loaders, the Debian packaging's tools with lintian and
# autopkgtest for the package, the launchers of GIO desktops (gtk-launch, gio); the themes the
# window is checked under (Adwaita and its dark variant through the pixbuf engine, the
# gtk2-engines themes), an XSETTINGS daemon and xrdb to set the desktop's font resolution; the
# screen reader Orca with the accessibility bus (at-spi2-core), GTK+ 2's bridge to it
# (libatk-adaptor) and a session bus (dbus-daemon).
TEST_PACKAGES=("${UNIT_TEST_PACKAGES[@]}" xvfb xdotool openbox x11-utils libgail-common
  desktop-file-utils appstream "${PACKAGING_PACKAGES[@]}" groff-base lintian autopkgtest
  libgtk-3-bin libglib2.0-bin xclip inotify-tools clang libclang-rt-14-dev valgrind
  heif-gdk-pixbuf libavif-gdk-pixbuf gnome-themes-extra gtk2-engines-pixbuf gtk2-engines
  xsettingsd x11-xserver-utils orca at-spi2-core libatk-adaptor dbus-daemon)
# What the terminal mode's benchmark compares with (bench/sizes.sh): exiftool; ImageMagick comes
# with the test packages; cjxl, tiffcp and heif-enc write its JPEG XL, BigTIFF and HEIC pictures.
BENCH_PACKAGES=(libimage-exiftool-perl imagemagick libjxl-tools libtiff-tools libheif-examples)
# What the comparison on Debian's pictures installs (scripts/picture_corpus.sh): the tools, and
# packages that ship pictures (wallpapers, icon themes, clip art, game data, X bitmaps, GIMP's).
CORPUS_PACKAGES=(librsvg2-bin libjxl-tools imagemagick openclipart-svg openclipart-png desktop-base
  gnome-backgrounds adwaita-icon-theme breeze-icon-theme oxygen-icon-theme tango-icon-theme
  gnome-icon-theme pingus-data freeciv-data frozen-bubble-data xbitmaps tuxpaint-data gimp-data)
# The arm64 build: the cross compiler and the emulator run here, the rest are arm64 libraries;
# the accessibility module, the image loaders and the gtk2-engines themes' engines for the
# end-to-end tests; libheif and LibRaw install beside the native ones.
ARM64_PACKAGES=(g++-aarch64-linux-gnu qemu-user libgtk2.0-dev:arm64 libgtest-dev:arm64
  libgail-common:arm64 librsvg2-common:arm64 libheif-dev:arm64 libraw-dev:arm64 libjxl-dev:arm64
  librsvg2-dev:arm64 libxml2-dev:arm64 zlib1g-dev:arm64 gtk2-engines:arm64)
