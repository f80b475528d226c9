# Two entry points: `make test` (sanitizer build, every test) and `make demo`
# (Release build, then the main job). Both install missing packages first.
JOBS ?= $(shell nproc)
ASAN_DIR := build/asan
REL_DIR  := build/release

.PHONY: test demo deps bench clean

deps:
	@scripts/install-deps.sh

test: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSB_SANITIZE=ON -DSB_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

demo: deps
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSB_TESTS=OFF
	cmake --build $(REL_DIR) -j $(JOBS)
	@scripts/demo.sh $(REL_DIR)

# Every benchmark program, then the ratio tables of all; BENCH_ARGS=--full
# for the larger sizes.
bench: demo
	@scripts/bench.sh $(REL_DIR) $(BENCH_ARGS)

clean:
	rm -rf build
