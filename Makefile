# Set-up commands: `make demo` (the program against the simulated card) and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build test test-asan bench demo package dialup-setup clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite, then the library and the simulated card again under ASan/UBSan.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DK2760_SANITIZE=ON \
	      -DK2760_BUILD_APP=OFF -DK2760_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L lib

bench: build
	scripts/run-benchmarks.sh $(BUILD)

demo: build
	scripts/demo.sh $(BUILD)

# The Debian packages (k2760, libk2760-dev, k2760-sim) in $(BUILD)/packages; install with
#   sudo apt install ./$(BUILD)/packages/k2760_*.deb
package: build
	cd $(BUILD) && cpack --config CPackConfig.cmake -B packages
	@ls -1 $(BUILD)/packages/*.deb

# The one root step for a real card's data call (run through sudo).
dialup-setup:
	scripts/install-dialup.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
