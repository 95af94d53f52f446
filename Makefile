# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing from Debian's packages first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
PACKAGE_BUILD ?= build-package
JOBS       ?= $(shell nproc)
# Six tests more than cores: the eight or so whole-program tests mostly wait
# for a scheduled minute (started together, for the same one), and the slots
# they hold would leave the cores idle.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) + 6 )))
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES   := $(shell grep -v '^\#' tools/debian-packages.txt)
CTEST_ENV  := QT_QPA_PLATFORM=offscreen

.PHONY: all deps build build-asan run test test-plain test-asan test-tsan fuzz bench install uninstall package clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing: $$missing"; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# The plain build has Debian's build flags (hardening among them), so that the
# Debian package is made from its programs rather than from a second build.
$(BUILD)/CMakeCache.txt: packaging/debian-flags.sh | deps
	eval "$$(packaging/debian-flags.sh)" && cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_FLAGS="$$CFLAGS" -DCMAKE_CXX_FLAGS="$$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$$LDFLAGS" \
	    -DCMAKE_SHARED_LINKER_FLAGS="$$LDFLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$$LDFLAGS"
	touch $@

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELKO_SANITIZE=ON

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	tools/run.sh $(BUILD)

# The three suites side by side, each with its build (see
# tools/test-lanes.sh); the TSan lane, the smallest, yields the cores to the
# others. Packages are installed once, before the lanes start.
test: deps
	tools/test-lanes.sh "plain=$(MAKE) --no-print-directory test-plain" \
	    "asan=$(MAKE) --no-print-directory test-asan" \
	    "tsan=nice -n 5 $(MAKE) --no-print-directory test-tsan"

test-plain: build
	cd $(BUILD) && $(CTEST_ENV) ctest --output-on-failure -j $(TEST_JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && $(CTEST_ENV) ASAN_OPTIONS=detect_leaks=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(TEST_JOBS)

# The tests whose code starts threads (a run's job, the copy's helper threads,
# the archiver's compression queue, the read-back of an archive in parts),
# under ThreadSanitizer. Qt itself is not built for it, so the window's job
# thread is checked through the same job on a plain thread.
$(TSAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELKO_SANITIZE_THREAD=ON

test-tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target backup_tests common_tests unlha32_tests unlha32 archiver_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) \
	    -R '^(BackupRun|CopyWalkTest|Threads/OrderedWorkTest|unlha32|archiver)\.' -E 'Large'

# Every fuzz target under libFuzzer for FUZZ_SECONDS each (FUZZ_TARGETS="a b"
# for some of them), from a clang build of its own; see tools/fuzz.sh.
$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELKO_FUZZ=ON -DBUILD_TESTING=OFF

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	bench/run-all.sh $(BUILD)

# One folder the user can write, holding the programs, the archiver, the help,
# and beside them the settings file and the log; installed by the build's
# install rules (cmake --install), with menu and autostart entries.
PREFIX ?= $(HOME)/.local/opt/VelkoBackup

install: build
	tools/install.sh "$(BUILD)" "$(PREFIX)"

uninstall:
	tools/uninstall.sh "$(PREFIX)"

# The Debian package: the plain build's programs laid out under /usr in a
# package build folder of its own, which compiles nothing.
package: build
	packaging/build-deb.sh "$(BUILD)" "$(PACKAGE_BUILD)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD)
