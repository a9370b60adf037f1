# Build type for CMake: Release, Debug, RelWithDebInfo
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
# Extra CMake flags which extend the default set
CMAKE_EXTRA_FLAGS ?=
# Where `make install` puts the program
PREFIX ?= /usr/local

# Debian packages the program needs to build and run, and what the tests need on top
BUILD_PACKAGES := cmake g++ make pkg-config qtbase5-dev libuchardet-dev libicu-dev
# uchardet's command is what the benchmark compares with; the rest serve the desktop test:
# a virtual display, a window manager, pointer control, a Japanese font, GTK and AT-SPI for Python.
TEST_PACKAGES := uchardet desktop-file-utils xvfb xauth openbox xdotool x11-xserver-utils fonts-ipafont-gothic \
	dbus dbus-x11 at-spi2-core python3-gi gir1.2-gtk-3.0 python3-pyatspi gir1.2-atspi-2.0

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

# CMake runs once, and again whenever one of these settings changes.
CMAKE_SETTINGS := -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_EXTRA_FLAGS)

# Installs those of the given Debian packages that are missing, so a prepared machine needs no network.
install_missing = @missing=$$(for p in $(1); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		$(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

.PHONY: all configure deps test-deps run test bench install clean distclean

all: configure
	cmake --build $(BUILD_DIR) --parallel

configure:
	@if [ "$$(cat $(BUILD_DIR)/.settings 2>/dev/null)" != "$(CMAKE_SETTINGS)" ]; then \
		cmake -S . -B $(BUILD_DIR) $(CMAKE_SETTINGS) && echo "$(CMAKE_SETTINGS)" > $(BUILD_DIR)/.settings; \
	fi

deps:
	$(call install_missing,$(BUILD_PACKAGES))

test-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))

# The targets that set the machine up build only once it is ready.
run: deps
	@$(MAKE) --no-print-directory all
	./$(BUILD_DIR)/pernora

test: test-deps
	@$(MAKE) --no-print-directory all
	cd $(BUILD_DIR) && ctest --output-on-failure

# Where the benchmark writes its generated files (a few GiB), and how large they are
BENCH_DIR ?= $(BUILD_DIR)/bench-data
BENCH_MIB ?= 1024

bench: test-deps
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) --parallel --target bench_convert
	mkdir -p $(BENCH_DIR)
	./$(BUILD_DIR)/bench_convert bench/sample-ja.txt $(BENCH_DIR) $(BENCH_MIB)

install: all
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	test -f $(BUILD_DIR)/CMakeCache.txt && cmake --build $(BUILD_DIR) --target clean || true

distclean:
	rm -rf $(BUILD_DIR)
