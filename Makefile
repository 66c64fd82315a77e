# The user's entry to the build. CMake does the work; see README.md.
BUILD := build
SANITIZE_BUILD := build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all test sanitize demo clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target qdlbanr

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

test: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQDL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

demo: all
	$(BUILD)/qdlbanr -?

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
