#!/usr/bin/env bash
# Prints, as shell exports, the compiler and linker flags Debian's build tools
# give a package, the hardening ones among them (stack protector, fortified
# functions, read-only relocations, immediate binding). The plain build is
# configured with these, so that the package is made from its programs.
# CMake reads no CPPFLAGS, so they go in front of the compiler flags. The
# source folder is left out of the flags: it would only rename paths in the
# debug data, which the package strips, and it would keep the compiler cache
# from sharing objects between clones.
# Usage: eval "$(packaging/debian-flags.sh)"
set -euo pipefail
eval "$(DEB_BUILD_MAINT_OPTIONS='hardening=+all reproducible=-fixfilepath,-fixdebugpath' dpkg-buildflags --export=sh)"
printf 'export CFLAGS=%q CXXFLAGS=%q LDFLAGS=%q\n' "$CPPFLAGS $CFLAGS" "$CPPFLAGS $CXXFLAGS" "$LDFLAGS"
