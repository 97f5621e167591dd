# Two commands for a newcomer: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build demo test test-asan bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Runs the program interactively on the bundled sample, in a scratch copy
# under build/ so that the sample itself stays clean.
demo: build
	rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	cp sample/TEXT.txt sample/stopword.txt $(BUILD)/demo/
	cd $(BUILD)/demo && ../wrdfrq
	@echo
	@echo "--- $(BUILD)/demo/wrdfrq.txt ---"
	@cat $(BUILD)/demo/wrdfrq.txt | tr -d '\032'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DWRDFRQ_SANITIZE=ON"

bench:
	$(MAKE) build BUILD=build-bench CMAKE_FLAGS="-DWRDFRQ_BENCH=ON -DWRDFRQ_TESTS=OFF -DCMAKE_BUILD_TYPE=Release"
	bench/run build-bench

clean:
	rm -rf build build-asan build-bench

# The fuzz targets, built with clang and libFuzzer in their own build
# directory. FUZZ_SECONDS=n also runs each target for n seconds on its
# seeds and saved regressions; a crashing input lands in build-fuzz/.
FUZZ_SECONDS ?= 0
.PHONY: fuzz
fuzz:
	cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS)
	@if [ "$(FUZZ_SECONDS)" -gt 0 ]; then \
	  for t in dbf_open text_import; do \
	    mkdir -p build-fuzz/corpus/$$t && \
	    build-fuzz/$${t}_fuzzer -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/$$t- \
	      build-fuzz/corpus/$$t fuzz/seeds/$$t fuzz/regressions/$$t || exit 1; \
	  done; \
	fi
