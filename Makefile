# Thin front end over CMake. `make run` and `make test` work on a fresh Debian machine:
# both first install what is missing, then configure and build.

JOBS ?= $(shell nproc)
RELEASE_DIR := build
TEST_DIR := build-test
REFDATA ?= $(abspath ../shared/refdata)
PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench format clean install check-install package

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DTVX_REFDATA_DIR=$(REFDATA)

build: configure
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/bin/tavlix

# The test build has a folder of its own, with AddressSanitizer and UndefinedBehaviorSanitizer
# and warnings as errors.
test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVX_SANITIZE=ON -DTVX_WERROR=ON \
		-DTVX_REFDATA_DIR=$(REFDATA)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The program beneath $(PREFIX): lib/tavlix (the executables with their data folders), links in
# bin/, the desktop entry, MIME types and icons in share/. DESTDIR stages it for a package.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

# Installs the release build into a scratch folder and starts the installed programs there.
check-install: build
	bash scripts/check-install.sh $(RELEASE_DIR)

# The Debian package $(RELEASE_DIR)/tavlix_VERSION_ARCH.deb of the release build, checked by lintian.
# scripts/check-package.sh installs it with apt, tries it and removes it.
package: build
	@bash scripts/install-deps.sh --package
	bash scripts/make-package.sh $(RELEASE_DIR)

bench: build
	$(RELEASE_DIR)/bin/tavlix-bench
	QT_QPA_PLATFORM=offscreen $(RELEASE_DIR)/bin/tavlix-eventloop-bench

format:
	find rules engine game support app cli tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(RELEASE_DIR) $(TEST_DIR)
