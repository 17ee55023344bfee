#!/usr/bin/env bash
# Installs what Lumaren needs, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh"
# The print tests print through a real CUPS queue when one can be set up here.
if [ -f "$root/scripts/setup-cups-pdf.sh" ] && [ "$(id -u)" -eq 0 ]; then
  bash "$root/scripts/setup-cups-pdf.sh" || echo "test.sh: no CUPS PDF queue; the real-printer test will be skipped"
fi
# The network tests' loopback SOAP server (node's soap package, pinned by its lock file).
(cd "$root/tests/network/soapserver" && npm ci --no-audit --no-fund --loglevel=error) ||
  echo "test.sh: npm ci failed; the online-check test will be skipped"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
