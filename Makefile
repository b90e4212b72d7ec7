# Wendle: `make run` and `make test` are all a fresh machine needs.
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
NAME       ?=
FUZZ_SECONDS ?= 60

.PHONY: all build setup configure run test bench fuzz format clean install

all: build

setup:
	@scripts/setup

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: $(BUILD)/build.ninja

build: setup configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-wendle $(BUILD)/bin/wendle

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# `make bench` runs every benchmark, `make bench NAME=render` one of them.
bench: build
	@scripts/run-bench $(BUILD)/bin $(NAME)

# libFuzzer targets, built with clang and sanitizers, each run for FUZZ_SECONDS.
fuzz: setup
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDLE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/run-fuzz $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
