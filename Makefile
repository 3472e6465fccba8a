# The README's two commands are `make run` and `make test`; both set everything up first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORREL_WERROR=ON

.PHONY: deps configure build run test test-plain test-asan test-tsan fuzz-smoke bench format clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Pictures of the sample data in out/: coloured plots with their legends (a case shows its
# colour while it is selected, so examples/colored.js selects every case), and the example
# script's selection.
ORREL  = $(BUILD)/bin/orrel
SAMPLE = examples/data

# Only what it runs: the libraries and the command-line program.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orrel
	mkdir -p out
	$(ORREL) render --load $(SAMPLE)/weather.csv --control scatter \
		--set 'Data=weather temp_min temp_max' --set TrendLine=2 --size 800x600 -o out/weather.png
	$(ORREL) run examples/colored.js out
	$(ORREL) run examples/scatter.js out
	$(ORREL) run examples/timetable.js out
	$(ORREL) run examples/tessera.js out

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DORREL_SANITIZE=address,undefined
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
		ctest --output-on-failure -j $(JOBS)

# The tests labelled "threads", under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DORREL_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target thread-tests
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L threads

# The fuzzers (persistence, readers, script values), built with clang in build-fuzz/, about 20
# seconds each.
fuzz-smoke: deps
	JOBS=$(JOBS) scripts/fuzz-smoke

test: test-plain test-asan fuzz-smoke test-tsan

bench: build
	$(BUILD)/bin/bench-containers
	$(BUILD)/bin/bench-load
	bench/load-vs-pandas.sh $(BUILD)
	$(BUILD)/bin/bench-draw
	$(BUILD)/bin/bench-scatter
	$(BUILD)/bin/bench-brush
	$(BUILD)/bin/bench-timetable
	bench/scatter-vs-tools.sh $(BUILD)
	bench/crosstab-vs-tools.sh $(BUILD)
	$(BUILD)/bin/bench-clustering --skip-plain-2000
	$(BUILD)/bin/bench-tessera3d

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) out
