# Thin wrapper over CMake: `make test` and `make demo` are all a fresh clone needs.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_PROGRAM ?= peaksweep

.PHONY: all build test demo clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs the suite's main program in examples/, answering its control-file prompt with Enter
# (the default control file name).
demo: build
	@prog=""; for p in $(DEMO_PROGRAM) specsweep tracesweep sitecurve; do \
	  if [ -x $(BUILD)/$$p ]; then prog=$$p; break; fi; done; \
	if [ -z "$$prog" ]; then echo "No program is built yet."; exit 0; fi; \
	cd examples && echo "" | ../$(BUILD)/$$prog

clean:
	rm -rf $(BUILD)
