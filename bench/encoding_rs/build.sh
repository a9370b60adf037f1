#!/usr/bin/env bash
# Builds the encoding_rs peer of the decoder benchmark offline, from the crates
# Debian installs in /usr/share/cargo/registry, with Debian's cargo and rustc,
# into BUILD_DIR/bench-rs. Cargo's home is BUILD_DIR/cargo-home, so the
# user's own ~/.cargo is neither read nor written.
#
#   build.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
mkdir -p "$build/cargo-home"
cat > "$build/cargo-home/config.toml" <<'TOML'
[source.crates-io]
replace-with = "debian"

[source.debian]
directory = "/usr/share/cargo/registry"

[net]
offline = true
TOML
CARGO_HOME="$build/cargo-home" RUSTC=/usr/bin/rustc /usr/bin/cargo build --quiet --release \
    --manifest-path "$here/Cargo.toml" --target-dir "$build/bench-rs"
