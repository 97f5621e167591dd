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
# (DEMO_DIR) so that the sample itself stays clean. Only the programs are built,
# not the test suites, so a fresh clone reaches the first screen quickly.
# Afterwards the top of the list is shown and where the whole list is.
DEMO_DIR ?= $(BUILD)/demo
DEMO_TOP ?= 20

demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target wrdfrq wrdfrq-report -j $(JOBS)
	@rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	@cp sample/TEXT.txt sample/stopword.txt $(DEMO_DIR)/
	@cd $(DEMO_DIR) && status=0 && { $(abspath $(BUILD))/wrdfrq || status=$$?; }; echo; \
	if [ $$status -ne 0 ]; then \
	  echo "The program ended with status $$status (its report is above); what it made is in $(DEMO_DIR)/."; \
	  exit $$status; \
	elif [ "$$(ls -A | wc -l)" -eq 2 ]; then \
	  echo "Nothing was done: the program was left before it began to work."; \
	elif [ ! -s wrdfrq.txt ]; then \
	  echo "No list was made (the run was cancelled or the text was empty); the files so far are in $(DEMO_DIR)/."; \
	else \
	  words=$$(tr -d '\032' < wrdfrq.txt | wc -l); \
	  echo "The $(DEMO_TOP) most frequent of $$words words (count, word):"; \
	  head -n $(DEMO_TOP) wrdfrq.txt | tr -d '\032' | sed 's/ *\r$$//'; \
	  echo "The whole list: $(DEMO_DIR)/wrdfrq.txt"; \
	  echo "(the tables and indexes of the run are beside it)"; \
	fi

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
