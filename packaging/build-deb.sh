#!/usr/bin/env bash
# Makes the Debian package from the programs of a finished build configured
# with Debian's build flags (the plain build is; see packaging/debian-flags.sh).
# A package build folder of its own lays them out under /usr and packs them;
# it compiles nothing. Prints the package's path.
# Usage: packaging/build-deb.sh [BUILD [PACKAGE_BUILD]]   (default: build build-package)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build}")
package_build=${2:-build-package}

fail() {
    echo "build-deb: $*" >&2
    exit 1
}
for file in VelkoBackup VelkoWatch libunlha32.so libvelkobackup_windows.so Velkobackup.HLP; do
    [ -e "$build/bin/$file" ] || fail "$build/bin/$file is missing; build first (make build)"
done
# What is packaged is hardened as Debian wants it: the build must have been
# configured with exactly Debian's flags.
eval "$("$root/packaging/debian-flags.sh")"
for setting in "CMAKE_C_FLAGS:STRING=$CFLAGS" "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "CMAKE_EXE_LINKER_FLAGS:STRING=$LDFLAGS" \
    "CMAKE_SHARED_LINKER_FLAGS:STRING=$LDFLAGS" "CMAKE_MODULE_LINKER_FLAGS:STRING=$LDFLAGS"; do
    grep -qxF "$setting" "$build/CMakeCache.txt" ||
        fail "$build was not configured with Debian's build flags (make build configures a new build with them): no $setting"
done

cmake -S "$root" -B "$package_build" -DCMAKE_INSTALL_PREFIX=/usr -DVELKO_INSTALL_LAYOUT=system \
    -DVELKO_PACKAGED_BUILD="$build" >/dev/null
cmake --build "$package_build" >/dev/null
rm -f "$package_build"/velkobackup_*.deb
(cd "$package_build" && cpack -G DEB >/dev/null)
ls "$(cd "$package_build" && pwd)"/velkobackup_*.deb
