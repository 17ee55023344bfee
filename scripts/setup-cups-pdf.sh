#!/usr/bin/env bash
# Sets up a print queue "LumarenPDF" that prints into PDF files (cups-pdf), so
# that printing through a real CUPS queue can be tested. Idempotent; run as
# root (the packages come from scripts/install-deps.sh).
#   LUMAREN_CUPS_PDF_DIR  where the PDF files go (default /var/spool/cups-pdf/lumaren)
set -euo pipefail

QUEUE=LumarenPDF
OUT_DIR="${LUMAREN_CUPS_PDF_DIR:-/var/spool/cups-pdf/lumaren}"
CONF=/etc/cups/cups-pdf.conf

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-cups-pdf.sh: must run as root" >&2
  exit 1
fi
for tool in cupsd lpadmin lpstat; do
  if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
    echo "setup-cups-pdf.sh: $tool is missing (run scripts/install-deps.sh)" >&2
    exit 1
  fi
done
if [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
  echo "setup-cups-pdf.sh: the cups-pdf backend is missing (printer-driver-cups-pdf)" >&2
  exit 1
fi

# Every user's (and anonymous) output in one folder.
mkdir -p "$OUT_DIR"
chmod 1777 "$OUT_DIR"
set_key() {
  local key="$1" value="$2"
  if grep -Eq "^[#[:space:]]*${key}[[:space:]]" "$CONF"; then
    sed -i -E "s|^[#[:space:]]*${key}[[:space:]].*|${key} ${value}|" "$CONF"
  else
    echo "${key} ${value}" >>"$CONF"
  fi
}
set_key Out "$OUT_DIR"
set_key AnonDirName "$OUT_DIR"

# The scheduler.
running() { lpstat -r 2>/dev/null | grep -q "is running"; }
if ! running; then
  if command -v systemctl >/dev/null 2>&1 && systemctl is-system-running >/dev/null 2>&1; then
    systemctl start cups
  else
    /usr/sbin/cupsd
  fi
  for _ in $(seq 1 50); do
    running && break
    sleep 0.2
  done
fi
running || { echo "setup-cups-pdf.sh: cupsd did not start" >&2; exit 1; }

# The queue.
PPD=""
for candidate in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd; do
  [ -f "$candidate" ] && { PPD="$candidate"; break; }
done
if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
  if [ -n "$PPD" ]; then
    lpadmin -p "$QUEUE" -v cups-pdf:/ -P "$PPD" -E
  else
    lpadmin -p "$QUEUE" -v cups-pdf:/ -m raw -E
  fi
fi
cupsenable "$QUEUE" 2>/dev/null || true
cupsaccept "$QUEUE" 2>/dev/null || true
lpoptions -p "$QUEUE" -o PageSize=A4 >/dev/null 2>&1 || true

echo "Queue $QUEUE ready; PDF files go to $OUT_DIR"
