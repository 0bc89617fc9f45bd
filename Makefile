# Thin wrappers over scripts/ and CMake. BUILD picks the build folder.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The program itself needs X11 for placements and pointer warping: xcb unless
# the user chose a platform (taken before the tests' default below).
RUN_PLATFORM := $(if $(filter environment command line,$(origin QT_QPA_PLATFORM)),$(QT_QPA_PLATFORM),xcb)
export QT_QPA_PLATFORM ?= offscreen
# ccache keys on paths relative to the checkout, so a fresh clone elsewhere (CI)
# reuses what a developer's build already compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test bench asan tsan fuzz clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	QT_QPA_PLATFORM=$(RUN_PLATFORM) $(BUILD)/bin/vorlan

# The offscreen pass never makes a GLX context, whatever DISPLAY holds; the
# checks that need real OpenGL (label x11) run after it under Xvfb and Mesa.
# Mesa's driver and D-Bus keep memory until the process ends, so leaks are
# looked for in the offscreen pass only.
# Each test binary runs whole, in one process (label whole); the entries of
# label one run each test in a process of its own: `ctest -L one -R Name`.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 \
	  ctest --output-on-failure -j $(JOBS) -LE 'x11|one'
	cd $(BUILD) && QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
	  xvfb-run -a ctest --output-on-failure -j $(JOBS) -L x11

# The peers come first, so that the configure step finds Embree for embree_check.
bench:
	scripts/install-deps bench
	$(MAKE) build
	for b in $(BUILD)/bin/*_bench; do "$$b"; done
	if [ -x $(BUILD)/bin/embree_check ]; then $(BUILD)/bin/embree_check; fi

# LeakSanitizer is told of fontconfig's patterns that Qt's font fallback keeps
# until exit (scripts/lsan-qt.supp).
asan:
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-qt.supp \
	  $(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DVORLAN_SANITIZE=ON -DVORLAN_BENCH=OFF"

# The threaded parts under ThreadSanitizer (clang), each binary in one process;
# not part of `make test`. Qt's own locks are not instrumented, so
# scripts/tsan-qt.supp names what it does behind its queued events and images.
TSAN_TESTS ?= animation_test editor_test managers_test materials_test render_test scene_test script_api_test
# Clang 14's runtime fails its own check in a child that QProcess forks, so the
# suites that start the program as a process stay out.
TSAN_FILTER ?= -*X11*:VorlanProcess.*
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORLAN_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	for t in $(TSAN_TESTS); do \
	  QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan-qt.supp" \
	  build-tsan/bin/$$t --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1 || exit 1; \
	done

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORLAN_FUZZ=ON -DVORLAN_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
