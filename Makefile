# The two everyday commands: `make run` and `make test`.
BUILD   ?= build
RELEASE ?= build-release
JOBS    ?= $(shell nproc)
# Several people may build in one tree: builds of one folder take turns.
LOCK     = flock $(CURDIR)/.build.lock

.PHONY: deps build release test run bench fuzz format clean

deps:
	@bash scripts/install-deps.sh

# The test build never reaches the vendor's hosts: its built-in addresses lead nowhere on this machine.
TEST_ADDRESSES = -DATTENDRA_DEFAULT_SERVER_URL=https://127.0.0.1:9 -DATTENDRA_UPDATE_URL=https://127.0.0.1:9/updates/attendra.xml

build: deps
	@$(LOCK) sh -c 'cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DATTENDRA_SANITIZE=ON -DATTENDRA_FUZZ=ON $(TEST_ADDRESSES) >/dev/null && cmake --build $(BUILD) -j $(JOBS)'

release: deps
	@$(LOCK) sh -c 'cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build $(RELEASE) -j $(JOBS)'

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: release
	$(RELEASE)/attendra

bench: release
	@set -e; for b in $(RELEASE)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$(basename $$b)"; QT_QPA_PLATFORM=offscreen $$b; \
	done

# Runs the fuzz targets for FUZZ_SECONDS each (default 10 minutes), JOBS at a time; pick some
# with FUZZ_TARGETS="plainxml syncreply". What they find stays under $(BUILD)/tests/fuzz/work.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= plainxml syncreply inviteecsv inifile updatedescriptor servicereply
fuzz: build
	@printf '%s\n' $(FUZZ_TARGETS) | LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp xargs -P $(JOBS) -I{} tests/fuzz/run_fuzzer.sh \
	  $(BUILD)/tests/fuzz/targets/fuzz_{} $(FUZZ_SECONDS) tests/fuzz/corpus/{} $(BUILD)/tests/fuzz/work/{}

format:
	find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(RELEASE)
