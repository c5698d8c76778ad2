# Thin wrapper over CMake: `make test` and `make demo` are all a fresh clone needs.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test demo clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# ctest shows no reason for a skipped test: the reasons are listed from its log after the run.
test: build
	cd $(BUILD) && status=0; ctest --output-on-failure -j $(JOBS) || status=$$?; \
	  awk -f $(CURDIR)/tests/skip_reasons.awk Testing/Temporary/LastTest.log; exit $$status

# Runs the suite's main program in examples/ on its default control file (Enter at the prompt);
# it writes examples/peaksweep.sum and examples/peaksweep.col.
demo: build
	cd examples && echo "" | ../$(BUILD)/peaksweep
	@echo "Wrote examples/peaksweep.sum and examples/peaksweep.col"

clean:
	rm -rf $(BUILD)
