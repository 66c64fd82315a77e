# The user's entry to the build. CMake does the work; see README.md.
BUILD := build
# The Windows builds: 64-bit (x86_64, build-win/, the default) and 32-bit
# (make windows ARCH=i686, build-win32/); see Windows below.
WIN_ARCHES := x86_64 i686
WIN_ARCH := x86_64
ifeq ($(origin ARCH),command line)
  ifneq ($(filter $(ARCH),$(WIN_ARCHES)),)
    WIN_ARCH := $(ARCH)
  endif
endif
WIN64_BUILD := build-win
SANITIZE_BUILD := build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all configured test sanitize lint fuzz demo preview readme-picture install package bench bench-largest clean \
  windows test-windows demo-windows package-windows lint-windows test-cross

all: configured
	cmake --build $(BUILD) -j$(JOBS) --target qdlbanr qdlview

# A configure that fails keeps no cache, so that the next make configures
# again instead of building in a half-made directory.
# WERROR=ON or OFF: warnings as errors or not (the default: ON in a clone
# of the repository, OFF in a release's sources).
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DQDL_WERROR=$(WERROR))
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQDL_WINDOWS_BUILD=$(CURDIR)/$(WIN64_BUILD) $(WERROR_FLAG) \
  || { rm -f $(BUILD)/CMakeCache.txt; echo "make: configuring $(BUILD)/ failed (see above); it will be configured again" >&2; exit 1; }
$(BUILD)/CMakeCache.txt:
	$(CONFIGURE)

# An optional dependency that the last configure did not find (GoogleTest,
# libpng, zlib, the console fonts) and that has been installed since: the
# configure lists the files whose appearance says so, in
# $(BUILD)/optional-missing.txt, and the build configures again when one
# of them is there.
APPEARED = [ -f $(BUILD)/optional-missing.txt ] && \
  ( while IFS= read -r f; do [ -e "$$f" ] && exit 0; done; exit 1 ) < $(BUILD)/optional-missing.txt
configured: $(BUILD)/CMakeCache.txt
	@if $(APPEARED); then \
	  echo "make: an optional dependency has been installed since $(BUILD)/ was configured; configuring again"; \
	  $(CONFIGURE); \
	fi

# Without GoogleTest the programs build but the tests cannot.
NO_GTEST = ! grep -q '^QDL_HAVE_GTEST:INTERNAL=ON' $(BUILD)/CMakeCache.txt
test: configured
	@if $(NO_GTEST); then echo "make test: GoogleTest is missing; install it with: apt-get install libgtest-dev" >&2; exit 1; fi
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQDL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# The tests once more with coverage (gcov) in build-coverage/, counted by
# gcovr over src/ without the tests: the summary on the console, a table
# per file in build-coverage/coverage/coverage.txt and an HTML report per
# file from build-coverage/coverage/index.html. Every count file is made
# beforehand, empty and writable by all, so that the runs that drop to an
# unprivileged user (setpriv) add theirs; the ones no test touched go
# again before the report.
COVERAGE_BUILD := build-coverage
.PHONY: coverage clean-coverage
coverage:
	cmake -S . -B $(COVERAGE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=--coverage \
	  -DCMAKE_EXE_LINKER_FLAGS=--coverage
	cmake --build $(COVERAGE_BUILD) -j$(JOBS)
	find $(COVERAGE_BUILD) -name '*.gcda' -delete
	find $(COVERAGE_BUILD) -name '*.gcno' | sed 's/\.gcno$$/.gcda/' | xargs -r sh -c 'touch "$$@" && chmod 666 "$$@"' sh
	ctest --test-dir $(COVERAGE_BUILD) --output-on-failure -j$(JOBS)
	find $(COVERAGE_BUILD) -name '*.gcda' -empty -delete
	mkdir -p $(COVERAGE_BUILD)/coverage
	gcovr -r . --object-directory $(COVERAGE_BUILD) -j $(JOBS) --filter 'src/' --exclude '.*_test\.cc$$' \
	  --exclude-directories '.*/CMakeFiles/[0-9.]+$$' --exclude-throw-branches --txt $(COVERAGE_BUILD)/coverage/coverage.txt \
	  --html-details $(COVERAGE_BUILD)/coverage/index.html --print-summary $(COVERAGE_BUILD)
	@echo "coverage: $(COVERAGE_BUILD)/coverage/index.html, $(COVERAGE_BUILD)/coverage/coverage.txt"
clean: clean-coverage
clean-coverage:
	rm -rf $(COVERAGE_BUILD)

# clang-tidy (.clang-tidy: bug-prone and performance checks) and cppcheck
# over the program's sources (the Win32 backend's under lint-windows).
LINT_BUILD := build-lint
LINT_SOURCES = $(shell find src -name '*.cc' ! -name '*_test.cc' ! -path 'src/platform/win32/*')
lint:
	cmake -S . -B $(LINT_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	printf '%s\n' $(LINT_SOURCES) | xargs -P $(JOBS) -n 4 clang-tidy -p $(LINT_BUILD) --quiet
	cppcheck --enable=warning,performance,portability --std=c++20 --error-exitcode=1 \
	  --inline-suppr --quiet -I src -j $(JOBS) $(LINT_SOURCES)

# The same over the Win32 backend, against mingw-w64's headers (clang
# takes GCC's C++ library headers; its own stand in for GCC's intrinsics).
LINT_WIN_BUILD := build-lint-win
LINT_WIN_SOURCES = $(shell find src/platform/win32 -name '*.cc' ! -name '*_test.cc')
MINGW_INCLUDES = $(shell echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 \
  | sed -n '/<...> search starts/,/End of search/p' | grep '^ /' \
  | grep -v 'gcc/x86_64-w64-mingw32/[^/]*/include\(-fixed\)*$$' | sed 's/^ /--extra-arg=-isystem/')
lint-windows:
	cmake -S . -B $(LINT_WIN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
	printf '%s\n' $(LINT_WIN_SOURCES) | xargs -P $(JOBS) -n 4 clang-tidy -p $(LINT_WIN_BUILD) --quiet \
	  --extra-arg=--target=x86_64-w64-mingw32 $(MINGW_INCLUDES)
	cppcheck --enable=warning,performance,portability --std=c++20 --error-exitcode=1 \
	  --inline-suppr --quiet -I src -D_WIN32 -j $(JOBS) $(LINT_WIN_SOURCES)

# Each libFuzzer target of fuzz/ (clang, AddressSanitizer and UBSan; the
# build lists them in fuzz-targets.txt) for FUZZ_SECONDS, from its seeds in
# fuzz/corpus/<target>/; what it learns goes to $(FUZZ_BUILD)/corpus/<target>/,
# a crashing input to $(FUZZ_BUILD)/crashes/.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQDL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target qdl_fuzz_targets
	@mkdir -p $(FUZZ_BUILD)/crashes
	@for t in $$(cat $(FUZZ_BUILD)/fuzz-targets.txt); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t \
	    > $(FUZZ_BUILD)/$$t.log 2>&1 \
	    || { tail -n 60 $(FUZZ_BUILD)/$$t.log; echo "fuzz: $$t failed, see $(FUZZ_BUILD)/$$t.log"; exit 1; }; \
	  grep -E '^#[0-9]+.*DONE|^stat::(number_of_executed_units|average_exec_per_sec)' $(FUZZ_BUILD)/$$t.log; \
	done

# A sample board in build/demo (qdlbanr-sample-board), one run on it as the
# nightly batch would make it, then its first banner as the board shows it.
DEMO := $(BUILD)/demo
DEMO_BOARD = cmake --build $(BUILD) -j$(JOBS) --target qdlbanr qdlview qdl_sample_board && \
  rm -rf $(DEMO) && $(BUILD)/qdlbanr-sample-board $(DEMO) > /dev/null
DEMO_RUN = cd $(DEMO) && QDL_DRIVE_C="$(abspath $(DEMO))" QDL='C:\QDL' TASK=1 $(abspath $(BUILD))/qdlbanr
demo: configured
	$(DEMO_BOARD)
	@echo "Area 4 of the sample board, Lost and Found, has no file list on purpose:"
	@echo "the run reports its FLH00004.BBS as not found, leaves its banner empty and goes on."
	$(DEMO_RUN)
	@echo
	@echo "Banner of area 1, $(DEMO)/FILES/AREA1/FL00001.ASC:"
	$(BUILD)/qdlview $(DEMO)/FILES/AREA1/FL00001.ASC
	@echo "Activity log, $(DEMO)/LOGS/QDL1.LOG:"
	@cat $(DEMO)/LOGS/QDL1.LOG

# The sample board's banners on one page, build/demo/preview.html: a
# preview, which leaves the board as it was.
preview: configured
	$(DEMO_BOARD)
	$(DEMO_RUN) --preview=preview.html
	@echo "Wrote $(DEMO)/preview.html"

# The README's picture, doc/banner.png: the sample board's first banner as
# the board shows it, made by qdlview from a run at a fixed time (the test
# ReadmePicture.IsTheSampleBoardsBanner keeps the two in step).
README_TIME := 2025-01-14 12:00:00
readme-picture: configured
	$(DEMO_BOARD)
	cd $(DEMO) && QDL_FIXED_TIME='$(README_TIME)' QDL_DRIVE_C="$(abspath $(DEMO))" QDL='C:\QDL' \
	  $(abspath $(BUILD))/qdlbanr > /dev/null
	$(BUILD)/qdlview --png doc/banner.png $(DEMO)/FILES/AREA1/FL00001.ASC
	@echo "Wrote doc/banner.png"

# make install PREFIX=/usr DESTDIR=/tmp/root: the programs, the manual
# pages, the README and an example QDLBANR.CTL (CMake's GNUInstallDirs).
install: configured
	cmake --build $(BUILD) -j$(JOBS) --target qdlbanr qdlview qdl_sample_board qdl_docs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Another Linux machine, cross-built with Debian's cross compilers
# (cmake/linux-$(ARCH).cmake) into build-$(ARCH)/ and tested under
# qemu-user: make test-cross ARCH=armhf (or arm64, i386, s390x); make
# package ARCH=armhf makes that machine's .deb. Only an ARCH given on the
# command line counts (not one of the environment); this machine's own
# architecture is the native build. The pages of a cross build take the VGA
# font from this machine's converter (QDL_HOST_FONT_CONVERT), where
# $(BUILD)/ has one.
CROSS_ARCHES := armhf arm64 i386 s390x
CROSS_ARCH :=
ifeq ($(origin ARCH),command line)
  ifneq ($(ARCH),$(shell dpkg --print-architecture 2>/dev/null))
    ifeq ($(filter $(ARCH),$(CROSS_ARCHES) $(WIN_ARCHES)),)
      $(error ARCH=$(ARCH): no build for it; ARCH is one of $(CROSS_ARCHES) (Linux) or $(WIN_ARCHES) (Windows))
    endif
    ifeq ($(filter $(ARCH),$(WIN_ARCHES)),)
      CROSS_ARCH := $(ARCH)
    endif
  endif
endif
CROSS_BUILD = build-$(CROSS_ARCH)
HOST_FONT_CONVERT = if grep -q '^QDL_HAVE_VGA_FONT:INTERNAL=ON' $(BUILD)/CMakeCache.txt; then \
  cmake --build $(BUILD) -j$(JOBS) --target qdl_font_convert > /dev/null || exit 1; fi
$(CROSS_ARCHES:%=build-%/CMakeCache.txt): build-%/CMakeCache.txt: | $(BUILD)/CMakeCache.txt
	@$(HOST_FONT_CONVERT)
	fonts=; [ -x $(BUILD)/qdl_font_convert ] && fonts=-DQDL_HOST_FONT_CONVERT=$(CURDIR)/$(BUILD)/qdl_font_convert; \
	cmake -S . -B build-$* -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/linux-$*.cmake $$fonts \
	  || { rm -f build-$*/CMakeCache.txt; exit 1; }

test-cross: $(if $(CROSS_ARCH),configured $(CROSS_BUILD)/CMakeCache.txt)
	@[ -n "$(CROSS_ARCH)" ] || { echo "make test-cross: give the machine, ARCH=armhf (or $(filter-out armhf,$(CROSS_ARCHES)))" >&2; exit 2; }
	@$(HOST_FONT_CONVERT)
	@if ! grep -q '^QDL_HAVE_GTEST:INTERNAL=ON' $(CROSS_BUILD)/CMakeCache.txt; then \
	  echo "make test-cross: GoogleTest's sources are missing; install them with: apt-get install googletest" >&2; exit 1; fi
	cmake --build $(CROSS_BUILD) -j$(JOBS)
	ctest --test-dir $(CROSS_BUILD) --output-on-failure -j$(JOBS)

# A .deb of the same in build/package/ (CPack), for /usr; with ARCH, that
# machine's in build-$(ARCH)/package/.
PACKAGE_BUILD = $(if $(CROSS_ARCH),$(CROSS_BUILD),$(BUILD))
package: configured $(if $(CROSS_ARCH),$(CROSS_BUILD)/CMakeCache.txt)
	@$(if $(CROSS_ARCH),$(HOST_FONT_CONVERT))
	cmake --build $(PACKAGE_BUILD) -j$(JOBS) --target qdl_deb
	@ls $(PACKAGE_BUILD)/package/*.deb

# Whole runs on three large boards in build/bench, against their I/O floor;
# bench-largest on the largest board the formats allow (8.4 GB on disk).
bench: configured
	cmake --build $(BUILD) -j$(JOBS) --target qdlbanr qdl_bench
	$(BUILD)/qdl_bench $(BUILD)/qdlbanr $(BUILD)/bench
bench-largest: configured
	cmake --build $(BUILD) -j$(JOBS) --target qdlbanr qdl_bench
	$(BUILD)/qdl_bench --only largest $(BUILD)/qdlbanr $(BUILD)/bench

# Windows: cross-built with mingw-w64 into build-win/, tested under wine64
# headless in a scratch prefix of its own (made once: its first start
# prints set-up messages). With ARCH=i686 the same for 32-bit Windows in
# build-win32/, tested under wine's 32-bit side in a 32-bit prefix
# (WINEARCH=win32), as a 32-bit Windows runs it.
ifeq ($(WIN_ARCH),i686)
  WIN_BUILD := build-win32
  WINE ?= $(shell [ -x /usr/lib/wine/wine ] && echo /usr/lib/wine/wine || command -v wine 2>/dev/null || echo wine)
  WIN_RUN_ARCH := WINEARCH=win32
else
  WIN_BUILD := $(WIN64_BUILD)
  WINE ?= $(shell command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64)
  WIN_RUN_ARCH :=
endif
WIN_PREFIX := $(CURDIR)/$(WIN_BUILD)/wineprefix
WIN_RUN := WINEDEBUG=-all $(WIN_RUN_ARCH) WINEPREFIX=$(WIN_PREFIX) $(WINE)

windows: $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j$(JOBS) --target qdlbanr qdlview

$(WIN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-$(WIN_ARCH).cmake

$(WIN_PREFIX)/system.reg: | $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j$(JOBS) --target qdlview
	$(WIN_RUN) $(WIN_BUILD)/qdlview.exe --help >/dev/null 2>&1

test-windows: $(WIN_BUILD)/CMakeCache.txt $(WIN_PREFIX)/system.reg
	@if ! grep -q '^QDL_HAVE_GTEST:INTERNAL=ON' $(WIN_BUILD)/CMakeCache.txt; then \
	  echo "make test-windows: GoogleTest's sources are missing; install them with: apt-get install googletest" >&2; exit 1; fi
	cmake --build $(WIN_BUILD) -j$(JOBS)
	cd $(WIN_BUILD) && $(WIN_RUN) qdl_tests.exe

# The demo board under both builds: the same board written twice, named
# as drive Q: (on Linux QDL_DRIVE_Q, under wine a drive of the scratch
# prefix), the same clock. The banners and the log must be byte for byte
# the Linux build's, and the console lines the Linux build's text in code
# page 437 with CR LF, a control byte's glyph as the Windows build's
# stand-in (tests/win32/plain_cp437.sh). Then the screen of both on a
# terminal, the Windows build's drawn on wine's console through the
# console API, in tmux: the
# same (tests/win32/compare_screens.sh). In between, a link in a banner's
# place is replaced, what it points at left alone (link_in_banner.sh).
WIN_DEMO := $(CURDIR)/$(WIN_BUILD)/demo
DEMO_TIME := 2011-03-05 07:08:09
demo-windows: windows $(WIN_PREFIX)/system.reg $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target qdlbanr qdlview qdl_sample_board
	rm -rf $(WIN_DEMO)
	$(BUILD)/qdlbanr-sample-board $(WIN_DEMO)/linux Q > /dev/null
	$(BUILD)/qdlbanr-sample-board $(WIN_DEMO)/windows Q > /dev/null
	cd $(WIN_DEMO)/linux && QDL_DRIVE_Q=$(WIN_DEMO)/linux QDL='Q:\QDL' TASK=1 \
	  QDL_FIXED_TIME='$(DEMO_TIME)' $(CURDIR)/$(BUILD)/qdlbanr > $(WIN_DEMO)/linux.out
	ln -sfn $(WIN_DEMO)/windows $(WIN_PREFIX)/dosdevices/q:
	cd $(WIN_DEMO)/windows && QDL='Q:\QDL' TASK=1 QDL_FIXED_TIME='$(DEMO_TIME)' \
	  $(WIN_RUN) $(CURDIR)/$(WIN_BUILD)/qdlbanr.exe > $(WIN_DEMO)/windows.out
	rm -f $(WIN_PREFIX)/dosdevices/q:
	diff -r $(WIN_DEMO)/linux $(WIN_DEMO)/windows
	sh tests/win32/plain_cp437.sh $(WIN_DEMO)/linux.out | cmp - $(WIN_DEMO)/windows.out
	@echo "demo-windows: the same banners, log and console text from both builds"
	tests/win32/link_in_banner.sh $(WIN_DEMO) $(WIN_BUILD) $(WINE) $(WIN_PREFIX)
	tests/win32/compare_screens.sh $(BUILD) $(WIN_BUILD) $(WINE) $(WIN_PREFIX)

# The Windows operator's zip, build-win/qdlbanr-<version>-windows-x64.zip
# (ARCH=i686: build-win32/qdlbanr-<version>-windows-x86.zip), with
# SHA256SUMS beside it, made by cmake/windows_zip.cmake: the programs,
# README.TXT, the example QDLBANR.CTL, the copyright and the manual pages
# as text. The 64-bit zip is checked by make test (package.windows_zip),
# the 32-bit one here, by the same script.
package-windows: windows
	cmake --build $(WIN_BUILD) -j$(JOBS) --target qdl_windows_zip
ifeq ($(WIN_ARCH),i686)
	bash tests/packages/check_windows_zip.sh cmake $(CURDIR) $(CURDIR)/$(WIN_BUILD) \
	  $$(ls $(CURDIR)/$(WIN_BUILD)/qdlbanr-*-windows-x86.zip) $(JOBS)
endif

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(LINT_BUILD) $(FUZZ_BUILD) build-bare $(WIN64_BUILD) build-win32 $(LINT_WIN_BUILD) \
	  $(CROSS_ARCHES:%=build-%)
