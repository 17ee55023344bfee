#!/usr/bin/env bash
# Installs what Lumaren needs, builds everything and runs every test.
# Where peers are required (CI, or LUMAREN_REQUIRE_PEERS set) every test
# dependency must be there: a set-up that fails stops the run, and a test that
# misses a peer fails instead of skipping (tests/support/peers.h).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

peers_required() {
  local v
  for v in "${LUMAREN_REQUIRE_PEERS:-}" "${CI:-}"; do
    case "${v,,}" in "" | 0 | false) ;; *) return 0 ;; esac
  done
  return 1
}
# A peer that cannot be set up: fatal where peers are required, otherwise the
# tests that need it are skipped (and listed at the end).
missing_peer() {
  if peers_required; then
    echo "test.sh: $1; every test dependency is required here (CI / LUMAREN_REQUIRE_PEERS)" >&2
    exit 1
  fi
  echo "test.sh: $1; $2"
}
if peers_required; then
  export LUMAREN_REQUIRE_PEERS=1
fi

bash "$root/scripts/install-deps.sh"
# The print tests print through a real CUPS queue.
if [ "$(id -u)" -ne 0 ]; then
  missing_peer "not running as root, so no CUPS PDF queue is set up" "the real-printer tests need one already there"
elif ! bash "$root/scripts/setup-cups-pdf.sh"; then
  missing_peer "no CUPS PDF queue" "the real-printer tests will be skipped"
fi
# The network tests' loopback SOAP server (node's soap package, pinned by its lock file).
if ! (cd "$root/tests/network/soapserver" && npm ci --no-audit --no-fund --loglevel=error); then
  missing_peer "npm ci failed" "the online-check tests will be skipped"
fi
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build"

status=0
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" || status=$?

# The fuzz entry points replayed over their seeds and reproducers, in a build
# folder of their own compiled under the sanitizers (libFuzzer with clang,
# our replay main with any other compiler); only they and the libraries they
# need are built there.
fuzz_compiler=()
if command -v clang++-14 >/dev/null; then
  fuzz_compiler=(-DCMAKE_CXX_COMPILER=clang++-14)
fi
if cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DLUMAREN_FUZZ=ON "${fuzz_compiler[@]}" >/dev/null \
  && cmake --build "$root/build-fuzz" --target lumaren_fuzzers; then
  ctest --test-dir "$root/build-fuzz" -L fuzz --output-on-failure -j"$(nproc)" || status=$?
else
  echo "test.sh: the fuzz entry points could not be built" >&2
  status=1
fi

# Skipped cases and why (a skipped case is no pass: CTest lists its program
# under "did not run").
log="$root/build/Testing/Temporary/LastTest.log"
skips=""
if [ -f "$log" ]; then
  skips=$(grep -h '^SKIP   :' "$log" || true)
fi
if [ -n "$skips" ]; then
  echo "test.sh: $(printf '%s\n' "$skips" | wc -l) test cases were skipped:"
  printf '%s\n' "$skips" | sed 's/^SKIP   : /  /'
else
  echo "test.sh: no test case was skipped"
fi
exit "$status"
