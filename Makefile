# Set-up commands: `make demo` (the program against the simulated card) and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build test test-asan bench demo dialup-setup clean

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

# The one root step for a real card's data call (run through sudo).
dialup-setup:
	scripts/install-dialup.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
