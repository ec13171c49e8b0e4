# The two commands people use are `make run` and `make test`; the rest are steps of them.
.PHONY: all setup build test run bench fuzz format clean windows

all: build

setup:
	@scripts/setup.sh

build: setup
	@scripts/build.sh release

test:
	@scripts/test.sh

run:
	@scripts/run.sh

bench: setup
	@scripts/bench.sh

# Runs every fuzz target for FUZZ_SECONDS (default 60) under libFuzzer; `make test` only replays the corpora.
fuzz: setup
	@scripts/fuzz.sh

# The Windows build, cross-compiled with MinGW-w64 and tested under Wine; not part of `make test`.
windows:
	@scripts/windows/test.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
	@cd desktop/frontend && npm run --silent format

clean:
	rm -rf build

# Rewrites the interface's generated bridge types from the C++ declarations; the build fails while they are stale.
.PHONY: types
types:
	@cmake --preset release >/dev/null && cmake --build --preset release --target zem_wire_types_refresh
