# Build type for CMake: Release, Debug, RelWithDebInfo
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
# The same built with clang, AddressSanitizer and UBSan, with the fuzz targets
SANITIZE_DIR ?= build-sanitize
# Warnings as errors (ON or OFF): on where CI=true, as the CI builds
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# Extra CMake flags which extend the default set
CMAKE_EXTRA_FLAGS ?=
# Where `make install` puts the program
PREFIX ?= /usr/local
# Compilers run at once: one a core, but no more than one a GiB of free memory,
# so that a laptop with little of it does not swap
JOBS ?= $(shell cores=$$(nproc); gib=$$(awk '/^MemAvailable:/ { print int($$2 / 1048576) }' /proc/meminfo); \
	jobs=$$(( gib < cores ? gib : cores )); echo $$(( jobs > 0 ? jobs : 1 )))

# Debian packages the program needs to build and run
BUILD_PACKAGES := cmake g++ make pkg-config qtbase5-dev libuchardet-dev libicu-dev
# A Japanese font for the window, unless one of these is there already, and
# Qt's own words (its menus and buttons) in Japanese
RUN_PACKAGES := fonts-ipafont-gothic|fonts-noto-cjk qttranslations5-l10n
# What CPack needs to build the Debian package and derive its dependencies
DEB_PACKAGES := dpkg-dev file
# The benchmark: uchardet's command, which it compares with; Python, which the
# test build's configuration and the benchmark's session need; a virtual display
# with a window manager, a session bus that starts the accessibility bus, and
# the Japanese font the window is drawn in.
BENCH_PACKAGES := uchardet python3 xvfb openbox dbus at-spi2-core fonts-ipafont-gothic locales
# What the benchmark alone compares with: encoding_rs, the decoders' peer, built offline
# with Debian's cargo from Debian's crates; and the other detectors whose guesses stand
# beside the detection figures: nkf, Python's chardet and charset_normalizer, ICU's
# detector through PyICU, and node for those from npm
BENCH_PEER_PACKAGES := cargo librust-encoding-rs-dev nkf python3-chardet python3-charset-normalizer python3-icu \
	nodejs $(BENCH_NPM)
# npm, unless one is there: NodeSource's nodejs carries its own, and conflicts with Debian's
BENCH_NPM = $(shell command -v npm >/dev/null || echo npm)
# The detectors from npm, at the versions the figures were made with, installed in
# the build folder rather than for the whole system; without the registry the
# figures leave them out
BENCH_NPM_PEERS := jschardet@4.1.0 encoding-japanese@2.5.0
BENCH_PEERS_DIR ?= $(BUILD_DIR)/bench-peers
# The sources of the office files the detection figure is measured on: the SKK
# dictionaries, the message catalogs of these packages, and translated manuals in
# Chinese and Korean (w3m is the small browser that meets gimp-help-ko's need of one)
BENCH_TEXT_PACKAGES := skkdic skkdic-extra iso-codes shared-mime-info libgtk-3-common libglib2.0-data libc-l10n \
	xkb-data at-spi2-common libpam-runtime libgdk-pixbuf2.0-common xdg-user-dirs \
	libgtk-4-common libgtk2.0-common libgstreamer1.0-0 libgweather-4-common apt dpkg coreutils systemd sudo \
	debian-reference-zh-cn debian-reference-zh-tw debian-faq-zh-cn debian-faq-ko manpages-zh \
	installation-guide-$(shell dpkg --print-architecture) w3m gimp-help-ko
# The sources of the generated tables of src/detection, whose headers name their versions
TABLE_PACKAGES := kanjidic libglib2.0-data libgtk-3-common unicode-data git gettext gettext-base make xz-utils wget man-db login
# clang and its runtimes build the sanitizer and fuzzing build
SANITIZE_PACKAGES := clang libclang-rt-dev
# The clang-format .clang-format is written for, which Debian 12 and 13 both have
FORMAT_PACKAGES := clang-format-19
# lintian, appstream, man-db and desktop-file-utils check the package and its files
PACKAGE_CHECK_PACKAGES := $(DEB_PACKAGES) lintian appstream man-db desktop-file-utils
# The desktop test: a virtual display, a window manager, pointer and keyboard control, a
# Wayland compositor with XWayland, Qt's Wayland platform and a screenshot tool for it, a
# clipboard tool for each desktop, a Japanese font, GTK and AT-SPI for Python; locales
# makes the Japanese locale the system's messages are tested in.
DESKTOP_PACKAGES := xvfb xauth openbox xdotool x11-xserver-utils sway xwayland qtwayland5 grim \
	xclip wl-clipboard fonts-ipafont-gothic dbus at-spi2-core python3-gi gir1.2-gtk-3.0 python3-pyatspi gir1.2-atspi-2.0 locales
# The file-system test makes and mounts ext4, XFS, exFAT and NTFS, and serves
# files of its own through FUSE with fusepy
FILESYSTEM_PACKAGES := e2fsprogs xfsprogs exfatprogs exfat-fuse ntfs-3g fuse3 python3-fusepy
TEST_PACKAGES := $(RUN_PACKAGES) $(BENCH_PACKAGES) $(SANITIZE_PACKAGES) $(PACKAGE_CHECK_PACKAGES) $(DESKTOP_PACKAGES) \
	$(FILESYSTEM_PACKAGES) $(TABLE_PACKAGES) $(FORMAT_PACKAGES)

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

# CMake runs once in each build folder, and again whenever its settings change.
CMAKE_SETTINGS := -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DPERNORA_WERROR=$(WERROR) $(CMAKE_EXTRA_FLAGS)
SANITIZE_SETTINGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPERNORA_SANITIZE=ON \
	-DPERNORA_WERROR=$(WERROR) $(CMAKE_EXTRA_FLAGS)

# Configures build folder $(1) with settings $(2), unless its stamp says it was so configured.
configure_in = @if [ "$$(cat $(1)/.settings 2>/dev/null)" != "$(2)" ]; then \
		cmake -S . -B $(1) $(2) && echo "$(2)" > $(1)/.settings; \
	fi

# Installs those of the given Debian packages that are missing, so a prepared machine needs no network;
# of alternatives written a|b, the first unless one of them is installed.
install_missing = @missing=$$(for alternatives in $(foreach p,$(1),'$(p)'); do \
		for p in $$(echo $$alternatives | tr '|' ' '); do \
			dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' && continue 2; \
		done; echo $${alternatives%%|*}; done); \
	if [ -n "$$missing" ]; then \
		$(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

.PHONY: all program configure sanitize deps test-deps bench-deps run test test-release fuzz bench check-tables format \
	check-format deb install clean distclean

all: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The program alone, without the tests and benchmarks
program: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target pernora

configure:
	$(call configure_in,$(BUILD_DIR),$(CMAKE_SETTINGS))

sanitize:
	$(call configure_in,$(SANITIZE_DIR),$(SANITIZE_SETTINGS))
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)

deps:
	$(call install_missing,$(BUILD_PACKAGES) $(RUN_PACKAGES))

test-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))
	@locale -a | grep -qx 'ja_JP\.utf8' || $(SUDO) localedef -i ja_JP -f UTF-8 ja_JP.UTF-8

bench-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(BENCH_PACKAGES) $(BENCH_PEER_PACKAGES) $(BENCH_TEXT_PACKAGES))
	@locale -a | grep -qx 'ja_JP\.utf8' || $(SUDO) localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
	@if [ "$$(cat $(BENCH_PEERS_DIR)/.packages 2>/dev/null)" != "$(BENCH_NPM_PEERS)" ]; then \
		if npm install --prefix $(BENCH_PEERS_DIR) --save-exact --no-audit --no-fund $(BENCH_NPM_PEERS); then \
			echo "$(BENCH_NPM_PEERS)" > $(BENCH_PEERS_DIR)/.packages; \
		else echo "npm could not install $(BENCH_NPM_PEERS): the detection figures leave them out"; fi; \
	fi

# The targets that set the machine up build only once it is ready.
run: deps
	@$(MAKE) --no-print-directory program
	./$(BUILD_DIR)/pernora

# The whole suite, then the unit tests and the fuzz corpus again under the sanitizers.
test: test-deps
	@$(MAKE) --no-print-directory all sanitize
	cd $(BUILD_DIR) && ctest --output-on-failure
	cd $(SANITIZE_DIR) && ctest --output-on-failure

# The same `make test` on a fresh Debian of release SUITE (bookworm, trixie, forky),
# made by debootstrap in build-release/SUITE: tests/release/test-release.sh tells more.
SUITE ?= trixie
# Further packages that fresh system gets, as a desktop machine has them
RELEASE_PACKAGES ?=

test-release:
	$(call install_missing,debootstrap)
	$(SUDO) env RELEASE_PACKAGES='$(RELEASE_PACKAGES)' tests/release/test-release.sh $(SUITE)

# Seconds each fuzz run takes, and which runs: every family of the decoder table,
# the path text, the check for Japanese text, the labels of long text and the rule
# for Unicode before the detector by default, or some of them (pathtext,
# japanesetext, longtext, unicodetext, or a family as `build/tests/decode_file --list` shows
# it: utf-8, iconv-table, ...)
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=

fuzz:
	$(call install_missing,$(BUILD_PACKAGES) $(SANITIZE_PACKAGES) python3)
	@$(MAKE) --no-print-directory sanitize
	tests/fuzz/run-fuzz.sh $(SANITIZE_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Where the benchmark writes its generated files (up to 3 times the huge one),
# how large the files of real text are, the mostly-ASCII one, and each input
# of the decoders beside encoding_rs
BENCH_DIR ?= $(BUILD_DIR)/bench-data
BENCH_MIB ?= 1024
BENCH_HUGE_MIB ?= 4200
BENCH_DECODE_MIB ?= 256

bench: bench-deps
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target bench_convert bench_decoders bench_detection bench_longname
	bench/encoding_rs/build.sh $(BUILD_DIR)
	mkdir -p $(BENCH_DIR)
	BENCH_DECODE_MIB=$(BENCH_DECODE_MIB) BENCH_PEERS_DIR=$(BENCH_PEERS_DIR) bench/run.sh ./$(BUILD_DIR)/bench_convert bench/sample-ja.txt $(BENCH_DIR) $(BENCH_MIB) $(BENCH_HUGE_MIB)

# Writes every generated table again from its sources and fails where one differs;
# a table whose sources here are other versions than its header names is not
# checked, and the versions it needs are said.
check-tables:
	$(call install_missing,python3 $(TABLE_PACKAGES))
	/usr/bin/python3 src/detection/check_tables.py || [ $$? -eq 77 ]

# Lays the committed C++ sources out as .clang-format says, in place, but for the
# generated tables; check-format lists those it would change and how, and fails.
# The test suite's source_format test is the same check.
format:
	$(call install_missing,$(FORMAT_PACKAGES))
	tests/format/check_format.sh --write

check-format:
	$(call install_missing,$(FORMAT_PACKAGES))
	tests/format/check_format.sh

# The Debian package, built by CPack into the build folder
deb:
	$(call install_missing,$(BUILD_PACKAGES) $(DEB_PACKAGES))
	@$(MAKE) --no-print-directory all
	cd $(BUILD_DIR) && cpack -G DEB

install: all
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	test -f $(BUILD_DIR)/CMakeCache.txt && cmake --build $(BUILD_DIR) --target clean || true
	test -f $(SANITIZE_DIR)/CMakeCache.txt && cmake --build $(SANITIZE_DIR) --target clean || true

distclean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
