# make run   installs what is missing, builds the program (optimised) and starts it
# make run-sim  the same against simulated instruments (varnel-sim)
# make test  installs what is missing (test tools too), builds with sanitizers and runs every test
# make bench builds the benchmarks (optimised), runs them on one core and judges each figure
#            against its target (scripts/bench.py); it fails when one is missed

JOBS ?= $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test
# What starts Qt programs runs with a runtime folder of the user's own, as the scripts give it.
RUNTIME := sh "$(CURDIR)/scripts/with-runtime-dir.sh"

.PHONY: deps test-deps run run-sim build test bench clean

deps:
	@sh scripts/install-deps.sh run

test-deps:
	@sh scripts/install-deps.sh test

build: deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

# The program folder is the folder of the executable: varnel.cfg and the log folders live there.
run: build
	cd $(RUN_DIR)/bin && $(RUNTIME) ./varnel $(ARGS)

# The program against simulated instruments (varnel-sim) instead of hardware; the script
# gives the program its runtime folder itself.
run-sim: build
	@sh scripts/run-sim.sh $(ARGS)

test: test-deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DVARNEL_TESTS=ON -DVARNEL_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	$(RUNTIME) python3 scripts/run-ctest.py $(TEST_DIR) --output-on-failure -j $(JOBS) --timeout 300

bench: test-deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEL_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@$(RUNTIME) python3 scripts/bench.py build/bench

clean:
	rm -rf build
