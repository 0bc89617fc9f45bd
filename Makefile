# Thin wrappers over scripts/ and CMake. BUILD picks the build folder.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
export QT_QPA_PLATFORM ?= offscreen

.PHONY: all deps configure build run test bench asan fuzz clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	unset QT_QPA_PLATFORM; $(BUILD)/bin/vorlan $(wildcard $(BUILD)/bin/Template.vlx)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	scripts/install-deps bench
	for b in $(BUILD)/bin/*_bench; do "$$b"; done

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DVORLAN_SANITIZE=ON -DVORLAN_BENCH=OFF"

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORLAN_FUZZ=ON -DVORLAN_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
