# Every command first installs what it needs (scripts/install-deps).
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_TARGETS = fuzz_cartridge fuzz_program fuzz_state fuzz_settings
JOBS       ?= $(shell nproc)

.PHONY: all deps build run test test-asan test-fuzz bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# Opens the window on the bundled demo cartridge.
run: build
	$(BUILD)/zorbel $(BUILD)/roms/demo.nes

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz

# The core's tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORBEL_SANITIZE=ON -DZORBEL_WITH_SHELL=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L core

# Release build with link-time optimisation; benchmarks and a frames-per-second table.
# CALLGRIND=1 make bench also counts host instructions per emulated frame.
bench: deps
	scripts/bench

# Each fuzz target replays its stored findings, then fuzzes for a bounded time
# (FUZZ_SECONDS, 20 by default) from our own cartridges.
FUZZ_SECONDS ?= 20
test-fuzz: build
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORBEL_FUZZ=ON \
	  -DZORBEL_FUZZ_SECONDS=$(FUZZ_SECONDS) -DZORBEL_SEED_ROMS=$(abspath $(BUILD))/roms
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -L fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-release
