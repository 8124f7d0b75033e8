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

RELEASE := build/release

.PHONY: all run check deps build-tools install uninstall package test-release test-asan \
	test-fuzz format-check format bench fuzz prove-sin-cos clean

all: build-tools
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run: all
	./$(RELEASE)/kestrum

build-tools:
	@tools/install-deps.sh build

deps:
	@tools/install-deps.sh test

install: all
	DESTDIR="$(DESTDIR)" tools/install.sh install $(RELEASE) "$(PREFIX)"

uninstall: all
	DESTDIR="$(DESTDIR)" tools/install.sh uninstall $(RELEASE) "$(PREFIX)"

package: all
	@tools/install-deps.sh package
	cpack --config $(RELEASE)/CPackConfig.cmake -B $(RELEASE)

# In this order even under make -j: the packages first, then the cheap check, then the builds.
check:
	$(MAKE) deps
	$(MAKE) format-check
	$(MAKE) test-release
	$(MAKE) test-asan
	$(MAKE) test-fuzz

# The release build with the tests, warnings as errors (build/check; the program in it is the
# same file as build/release/kestrum, which a test checks).
test-release:
	cmake --preset check >/dev/null
	cmake --build --preset check -j $(JOBS)
	ctest --preset check

test-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

test-fuzz: FUZZ_RUN_SECONDS = $(FUZZ_SECONDS)
fuzz: FUZZ_RUN_SECONDS = $(LONG_FUZZ_SECONDS)
test-fuzz fuzz:
	cmake --preset fuzz -DKESTRUM_FUZZ_SECONDS=$(FUZZ_RUN_SECONDS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	@ctest --preset fuzz -N | sed -n 's/^ *Test *#[0-9]*: *\(.*\)/Fuzzing \1 for $(FUZZ_RUN_SECONDS) seconds/p'
	ctest --preset fuzz --timeout $$(( $(FUZZ_RUN_SECONDS) + 120 ))

format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

bench:
	@tools/install-deps.sh bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	bench/run.sh

# Sine and cosine correctly rounded for every real, reproduced (tools/sin_cos_proof): the
# exhaustive search against its checked-in table, the table's cases against the kernels and MPFR,
# and the Gappa proofs of the kernels' error bounds. SIN_COS_SEARCH=no checks the table only.
SIN_COS_SEARCH ?= yes
PROVE_THREADS ?= 10
prove-sin-cos:
	@tools/install-deps.sh prove
	cmake --preset prove >/dev/null
	cmake --build --preset prove -j $(JOBS)
	tools/sin_cos_proof/prove.sh build/prove $(SIN_COS_SEARCH) $(PROVE_THREADS)

clean:
	rm -rf build
