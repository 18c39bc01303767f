# The two commands of the README. Both set up the machine first (Debian packages), then build:
# `demo` only what the demo runs (the app, the helper and their bundle), `test` everything.
BUILD    ?= build
JOBS     ?= $(shell nproc)
GENERATE  = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

.PHONY: setup configure build demo test clean

setup:
	@bash scripts/setup.sh

configure: setup
	@$(GENERATE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target voxwell_app_bundle
	@bash scripts/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
