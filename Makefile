# Two commands for a newcomer: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all build programs demo test test-asan install uninstall package bench bench-instructions clean

all: build

# Configures $(BUILD) if it is not yet configured. The paths that build only
# the programs (demo, install, package) configure it without the tests, so
# that they need no GoogleTest; `make test` turns the tests on in the same
# directory and reuses what is built.
configure_programs = test -f $(BUILD)/CMakeCache.txt || \
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWRDFRQ_TESTS=OFF $(CMAKE_FLAGS)
configure_tests = grep -qx 'WRDFRQ_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWRDFRQ_TESTS=ON $(CMAKE_FLAGS)

# Before anything is built, the Debian packages of tools/packages.txt that the
# command needs: installed when run as root, else named in one line to type.
# A target's prerequisites check the packages of the target that asked for
# them (NEED_FOR is passed down).
NEED_FOR = demo
need_packages = @tools/need-packages $(NEED_FOR)

# Everything: the programs and the test suites.
build: NEED_FOR = test
build:
	$(need_packages)
	@$(configure_tests)
	cmake --build $(BUILD) -j $(JOBS)

# The programs only (what an install or the package needs).
programs:
	$(need_packages)
	@$(configure_programs)
	cmake --build $(BUILD) --target programs -j $(JOBS)

# Puts the programs and the manual pages under PREFIX (DESTDIR=STAGE stages
# them for a package; STRIP=1 strips the programs). Builds no test.
# `make uninstall` with the same PREFIX and DESTDIR takes them away again,
# with the directories the install made (tools/install-tree).
install: programs
	@tools/install-tree install $(BUILD) "$(DESTDIR)" $(abspath $(PREFIX)) $(if $(STRIP),--strip)

uninstall: programs
	@tools/install-tree uninstall $(BUILD) "$(DESTDIR)" $(abspath $(PREFIX))

# The Debian package of the programs and manual pages: $(BUILD)/package/.
package: NEED_FOR = package
package: programs
	cd $(BUILD) && cpack -G DEB --config CPackConfig.cmake

# Runs the program interactively on the bundled sample, in a scratch copy
# (DEMO_DIR) so that the sample itself stays clean. Only the programs are built,
# not the test suites, so a fresh clone reaches the first screen quickly:
# wrdfrq first; wrdfrq-report is built while the demo runs (its output in
# $(BUILD)/demo-programs.log), so that an install can follow straight away.
# Afterwards the top of the list is shown and where the whole list is.
DEMO_DIR ?= $(BUILD)/demo
DEMO_TOP ?= 20

demo:
	$(need_packages)
	@$(configure_programs)
	cmake --build $(BUILD) --target wrdfrq -j $(JOBS)
	@rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	@cp sample/TEXT.txt sample/stopword.txt $(DEMO_DIR)/
	@log=$(abspath $(BUILD))/demo-programs.log; \
	nice -n 10 cmake --build $(BUILD) --target programs -j $(JOBS) > $$log 2>&1 & builder=$$!; \
	cd $(DEMO_DIR) && status=0 && { $(abspath $(BUILD))/wrdfrq || status=$$?; }; echo; \
	if [ $$status -ne 0 ]; then \
	  echo "The program ended with status $$status (its report is above); what it made is in $(DEMO_DIR)/."; \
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
	fi; \
	if ! wait $$builder; then \
	  cat $$log; echo "The build of the other programs failed (above; also in $$log)."; exit 1; \
	fi; \
	exit $$status

# The tests, then the list of those that did not run, with their reasons.
test: build
	@cd $(BUILD) && status=0 && \
	{ ctest --output-on-failure -j $(JOBS) --output-junit ctest-results.xml || status=$$?; } && \
	/usr/bin/python3 $(CURDIR)/tools/skipped-tests ctest-results.xml && exit $$status

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (the code at -O1), in a build directory of its own.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DWRDFRQ_SANITIZE=ON"

bench: NEED_FOR = bench
bench:
	$(need_packages)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DWRDFRQ_BENCH=ON -DWRDFRQ_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	bench/run build-bench

# The instructions of a 10 MB run, stage by stage (callgrind; BENCH_MB=n for
# another size, STOPWORDS=1 to run the stop-word stage too).
BENCH_MB ?= 10
bench-instructions: NEED_FOR = bench
bench-instructions:
	$(need_packages)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DWRDFRQ_BENCH=ON -DWRDFRQ_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	bench/instructions build-bench $(BENCH_MB)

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
