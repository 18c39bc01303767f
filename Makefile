# The two commands of the README. Both set up the machine first (Debian packages), then build.
BUILD    ?= build
JOBS     ?= $(shell nproc)
GENERATE  = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

.PHONY: setup build demo test clean

setup:
	@bash scripts/setup.sh

build: setup
	@$(GENERATE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
