#!/usr/bin/env bash
# Builds the Debian package in a build folder of its own: the system layout
# under /usr, no tests, Debian's hardening flags. Prints the package's path.
# Usage: packaging/build-deb.sh [BUILD]   (default: build-package)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-package}

# CMake reads no CPPFLAGS; Debian's build tools hand them over with the compiler flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DVELKO_INSTALL_LAYOUT=system -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null
rm -f "$build"/velkobackup_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$(cd "$build" && pwd)"/velkobackup_*.deb
