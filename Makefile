# make run   installs what is missing, builds the program (optimised) and starts it
# make run-sim  the same against simulated instruments (varnel-sim)
# make test  installs what is missing (test tools too), builds with sanitizers and runs every test
# make test-root  (as root, after make test) runs the tests that need root, as make test runs them
# make bench builds the benchmarks (optimised), runs them on one core and judges each figure
#            against its target (scripts/bench.py); it fails when one is missed

JOBS ?= $(shell nproc)
# Every build joins up to eight sources of a target into one compile (CMake's unity build),
# which halves the compile time of a first build; the sources keep their file-local names
# unique within their target for it.
UNITY := -DCMAKE_UNITY_BUILD=ON
LLD := -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
RUN_DIR := build/release
TEST_DIR := build/test
# What starts Qt programs runs with a runtime folder of the user's own, as the scripts give it.
RUNTIME := sh "$(CURDIR)/scripts/with-runtime-dir.sh"
# --timeout is a case's time: the test programs' watchdog ends a case that runs longer
# (scripts/run-ctest.py hands it on), and CTest's limit of a suite is only the outer bound.
CTEST_ARGS = --output-on-failure -j $(JOBS) --timeout 300

.PHONY: deps test-deps run run-sim run-sim-as-owner build test-build test test-root bench bench-as-owner clean

deps:
	@sh scripts/install-deps.sh run

test-deps:
	@sh scripts/install-deps.sh test

build: deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(UNITY) >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

# The program folder is the folder of the executable: varnel.cfg and the log folders live there.
run: build
	cd $(RUN_DIR)/bin && $(RUNTIME) ./varnel $(ARGS)

# The program against simulated instruments (varnel-sim) instead of hardware. As root (after
# su -) in a clone of another user's, it installs as root and then builds and runs as the
# clone's owner, as the two commands of the README do (scripts/as-invoking-user.sh), so the
# build folder stays the owner's and the program does not run as root; the script gives the
# program its runtime folder itself.
run-sim:
	@sh scripts/install-deps.sh run
	@sh scripts/as-invoking-user.sh $(MAKE) --no-print-directory JOBS=$(JOBS) ARGS="$(ARGS)" run-sim-as-owner

run-sim-as-owner: build
	@sh scripts/run-sim.sh $(ARGS)

# The tests' configuration: sanitizers on the code under test (see docs/architecture.md),
# compiled by clang and instrumented for the fuzzers too, which are built beside the tests
# (tools/fuzz/run.sh SECONDS build/test runs them). LLVM's linker links the fifty-odd test
# programs in two thirds of the time of the system's.
# CMake cannot move a configured folder to another compiler: a folder configured for
# another one is configured afresh.
test-build: test-deps
	@if [ -f $(TEST_DIR)/CMakeCache.txt ] && \
	  ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$$' $(TEST_DIR)/CMakeCache.txt; then \
	  rm -rf $(TEST_DIR)/CMakeCache.txt $(TEST_DIR)/CMakeFiles; fi
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
	  -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" -DVARNEL_TESTS=ON -DVARNEL_SANITIZE=ON \
	  -DVARNEL_FUZZ=ON $(UNITY) $(LLD) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	$(RUNTIME) python3 scripts/run-ctest.py $(TEST_DIR) $(CTEST_ARGS)

# The tests labelled "root" (tests/root/root_tests.cmake), run as root after a `make test` of
# the user's, in the same way; what CTest writes into the build folder is given back to its owner.
test-root:
	@if [ "$$(id -u)" -ne 0 ]; then echo "The tests that need root run as root: sudo make test-root" >&2; exit 1; fi
	@if [ ! -f $(TEST_DIR)/CTestTestfile.cmake ]; then echo "No test build in $(TEST_DIR): run make test first." >&2; exit 1; fi
	@sh scripts/start-rpcbind.sh
	@status=0; $(RUNTIME) python3 scripts/run-ctest.py $(TEST_DIR) -L '^root$$' $(CTEST_ARGS) || status=$$?; \
	  chown -R --reference=$(TEST_DIR) $(TEST_DIR)/Testing; exit $$status

# As run-sim: installs as root, then builds and runs as the clone's owner, so the benchmarks'
# build and their results stay the owner's.
bench: test-deps
	@sh scripts/as-invoking-user.sh $(MAKE) --no-print-directory JOBS=$(JOBS) bench-as-owner

bench-as-owner:
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEL_BENCH=ON $(UNITY) >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@python3 scripts/bench.py build/bench

clean:
	rm -rf build
