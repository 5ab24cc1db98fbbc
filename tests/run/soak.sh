#!/usr/bin/env bash
# Ten minutes of game time of random input from the menu on, every other run
# first walked to a death or an ending: the runs cross into the game and back,
# and quit and start again; no problem is logged, the
# sanitizers (in their build) report nothing, leaks included, and memory is flat.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Headless: no GL driver or fontconfig holding memory until exit, so leaks count here.
# A small quarantine, or AddressSanitizer's own store of freed blocks swells
# the resident size by hundreds of megabytes and the growth says nothing.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=8" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$BIN" soak --seconds 600 --seed 3 --dir "$work/soak" > "$work/out.txt" 2>&1 || {
  cat "$work/out.txt"; echo "the soak failed"; exit 1; }
cat "$work/out.txt"
python3 - "$work/out.txt" <<'CHECK'
import re, sys
text = open(sys.argv[1]).read()
minutes = re.findall(r"^soak minute (\d+): RSS peak", text, re.M)
if minutes != [str(m) for m in range(1, 11)]:
    sys.exit("one RSS line a minute: %s" % minutes)
end = re.search(r"RSS start ([\d.]+) MiB, end ([\d.]+) MiB.*scenes opened: game (\d+), menu (\d+)", text)
if not end or int(end.group(3)) < 2 or int(end.group(4)) < 2:
    sys.exit("the runs did not go between the menu and the game: %s" % (end and end.group(0)))
summary = re.search(r"^soak: [\d.]+ s of game time .*$", text, re.M)
tally = dict((k, int(v)) for k, v in re.findall(r"\b(hit|death|end) (\d+)", summary.group(0) if summary else ""))
if tally.get("hit", 0) < 1 or tally.get("death", 0) < 1 or tally.get("end", 0) < 2:
    sys.exit("the walked runs were never hit, killed or at an ending: %s" % tally)
if "peak of the last minute" not in text:
    sys.exit("no memory verdict")
for word in ("ERROR", "runtime error", "LeakSanitizer"):
    if word in text:
        sys.exit("reported: " + word)
CHECK
