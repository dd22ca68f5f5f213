# Thin wrapper over CMake and CTest.
#   make test              install what is missing, build, run every test
#   make run               build korvan, the simulator and what korvan starts, then
#                          start the unit simulator and korvan on it
#   make bench             build and run the benchmarks
#   SANITIZE=1 make test   the same with AddressSanitizer and UBSan (build-asan/)
#   make fuzz              every fuzz harness for FUZZ_SECONDS (default 300) with clang
#                          and libFuzzer (build-fuzz/); FUZZ_TARGETS="a b" for a few
SANITIZE ?= 0
ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DKELD_SANITIZE=ON
# CI's settings, unless the caller gives their own: the suppressions name
# what the system libraries keep for the life of a process.
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$(CURDIR)/.ci/asan.supp
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
else
BUILD ?= build
endif
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench fuzz clean

all: build

deps:
	@scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target run_programs
	scripts/run-demo.sh $(BUILD)

bench: build
	scripts/run-bench.sh $(BUILD)

fuzz: deps
	scripts/run-fuzz.sh

clean:
	rm -rf build build-asan build-fuzz
