# Front door for a newcomer: `make run` builds and starts Kestrum, `make check` installs what the
# tests need and runs every test. CMake presets do the real work.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
LONG_FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
DESTDIR ?=
# Ninja where it is installed, the Makefiles generator otherwise; one set in the environment wins.
CMAKE_GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
export CMAKE_GENERATOR
# CXX, when set in the environment or on the command line, names the compiler of every build;
# make's own default (g++) is not a choice, so it is not passed on.
ifeq ($(origin CXX),default)
unexport CXX
else
export CXX
endif

RELEASE := build/release
# Configures a preset's folder, from scratch when CXX has changed since (tools/configure.sh).
CONFIGURE := tools/configure.sh
# One line per step of `make check`, with its result and time; the whole log in build/logs/.
STEP := tools/check-step.sh

.PHONY: all run check deps build-tools install uninstall package test-release test-asan \
	test-fuzz build-check build-asan build-fuzz run-fuzz format-check format bench fuzz \
	prove-sin-cos prove-sin-cos-mutants clean web serve-web windows windows-tests

all: build-tools
	@$(CONFIGURE) release
	cmake --build --preset release -j $(JOBS)

# The program's status in one line of its own, not as make's error; nothing after a normal end.
# On a terminal the program is a foreground job of its own, so that Ctrl-C reaches it, not make.
run: all
	@tools/run.sh $(RELEASE)/kestrum

build-tools:
	@tools/install-deps.sh build

# The web page's and the Windows build's tools too: the check build runs their tests.
deps:
	@tools/install-deps.sh test
	@tools/install-deps.sh web
	@tools/install-deps.sh windows

install: all
	DESTDIR="$(DESTDIR)" tools/install.sh install $(RELEASE) "$(PREFIX)"

# Needs no build: the files an install puts in place are known.
uninstall:
	DESTDIR="$(DESTDIR)" tools/install.sh uninstall $(RELEASE) "$(PREFIX)"

# The package's dates are SOURCE_DATE_EPOCH, by default the last commit's
# (cmake/source_date_epoch.cmake), so two runs give the same bytes.
package: all
	@tools/install-deps.sh package
	cpack --config $(RELEASE)/CPackConfig.cmake -B $(RELEASE)

# In this order, one step at a time: the packages first, then the cheap check, then the builds.
# Each step prints one line; its whole output is in build/logs/<step>.log. The test steps run
# the tests alone, their builds being steps of their own.
check:
	@$(STEP) begin
	@$(STEP) deps "installing the test packages" $(MAKE) deps
	@$(STEP) format-check "checking the format" $(MAKE) format-check
	@$(STEP) build-check "building check (release, -Werror)" $(MAKE) build-check
	@$(STEP) web "building the web page (emscripten)" $(MAKE) web
	@$(STEP) windows "building the Windows program (mingw-w64)" $(MAKE) windows-tests
	@$(STEP) --tests build/check test-release "testing check" ctest --preset check
	@$(STEP) build-asan "building asan (sanitizers)" $(MAKE) build-asan
	@$(STEP) --tests build/asan test-asan "testing asan" ctest --preset asan
	@$(STEP) build-fuzz "building fuzz (libFuzzer)" $(MAKE) build-fuzz
	@$(STEP) --fuzz build/fuzz test-fuzz "fuzzing, $(FUZZ_SECONDS) s each target" $(MAKE) run-fuzz
	@$(STEP) end

# The release build with the tests, warnings as errors (build/check; the program in it is the
# same file as build/release/kestrum, which a test checks).
build-check:
	@$(CONFIGURE) check
	cmake --build --preset check -j $(JOBS)

test-release: build-check web windows-tests
	ctest --preset check

build-asan:
	@$(CONFIGURE) asan
	cmake --build --preset asan -j $(JOBS)

test-asan: build-asan
	ctest --preset asan

build-fuzz:
	@$(CONFIGURE) fuzz -DKESTRUM_FUZZ_SECONDS=$(FUZZ_RUN_SECONDS)
	cmake --build --preset fuzz -j $(JOBS)

# `make fuzz` and its build step run the long time; every other target the short one.
FUZZ_RUN_SECONDS = $(FUZZ_SECONDS)
fuzz: FUZZ_RUN_SECONDS = $(LONG_FUZZ_SECONDS)
test-fuzz fuzz: build-fuzz
	@$(MAKE) --no-print-directory run-fuzz

# The fuzz targets of the fuzz build as it stands, for the fuzz time it was configured with; each
# test's time limit follows that time (fuzz/CMakeLists.txt). After a failure, the last lines
# name each input kept (a crash, leak or hang), found in libFuzzer's words in CTest's log.
run-fuzz:
	@seconds=$$(sed -n 's/^KESTRUM_FUZZ_SECONDS:[A-Z]*=//p' build/fuzz/CMakeCache.txt); \
	ctest --preset fuzz -N | sed -n "s/^ *Test *#[0-9]*: *\(.*\)/Fuzzing \1 for $$seconds seconds/p"
	@ctest --preset fuzz || { \
	  sed -n 's/^.*Test unit written to /failing input kept: /p' \
	    build/fuzz/Testing/Temporary/LastTest.log; \
	  exit 1; }

# The C++ files git tracks; outside a git tree, those under the source folder but build/.
format-check:
	@tools/with-sources.sh clang-format --dry-run --Werror

format:
	@tools/with-sources.sh clang-format -i

bench: web
	@tools/install-deps.sh bench
	@$(CONFIGURE) bench
	cmake --build --preset bench -j $(JOBS)
	bench/run.sh

# The program in a web page, build/web/index.html, one file: it works from disk and from any static
# server. The check build's web tests run against it.
WEB_PORT ?= 8000
web:
	@tools/install-deps.sh web
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Compressed, with ETags and no-cache, on 127.0.0.1; a free port when WEB_PORT is taken. It prints
# the URL that works.
serve-web: web
	@python3 tools/serve_web.py build/web $(WEB_PORT)

# The Windows console program, build/windows/: kestrum.exe and its zip, cross-built with Debian's
# mingw-w64. `windows-tests` builds the tests for Windows too, which the check build's tests run
# under wine.
windows:
	@tools/install-deps.sh windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS) --target windows_zip

windows-tests:
	@tools/install-deps.sh windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

# Sine and cosine correctly rounded for every real, reproduced (tools/sin_cos_proof): the
# exhaustive search against its checked-in table, the Z3 proofs of the integer steps, the Gappa
# proofs of the kernels' error bounds, and the table's cases against the kernels and MPFR.
# SIN_COS_SEARCH=no leaves out the search.
SIN_COS_SEARCH ?= yes
PROVE_THREADS ?= 10
prove-sin-cos:
	@tools/install-deps.sh prove
	@$(CONFIGURE) prove
	cmake --build --preset prove -j $(JOBS)
	tools/sin_cos_proof/prove.sh build/prove $(SIN_COS_SEARCH) $(PROVE_THREADS)

# Every mutant of tools/sin_cos_proof/mutants.txt against the proof, each in a scratch copy: which
# step caught it. Fails if one is not caught.
prove-sin-cos-mutants:
	@tools/install-deps.sh prove
	tools/sin_cos_proof/mutants.sh $(PROVE_THREADS) $(JOBS)

clean:
	rm -rf build
