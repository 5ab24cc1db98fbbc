#!/usr/bin/env bash
# The credits name every library the program and its window module link:
# each shared library they need is found by its credit in the credits page
# as the menu shows it. A library new to the table below fails until it is
# credited and added here.
set -euo pipefail
BIN="$1"
MODULE="$(dirname "$BIN")/tolvane-window.so"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The menu opens after about four seconds; new game has the focus, and with
# no save to continue credits is the next button down.
printf '4.5 down Down\n4.55 up Down\n4.9 down Return\n4.95 up Return\n' > "$work/keys.txt"
TOLVANE_STATE_DIR="$work/state" TOLVANE_CONFIG_DIR="$work/config" "$BIN" --headless --data-dir "$work/data" \
  --input-script "$work/keys.txt" --frames 330 --trace "$work/trace.jsonl" > "$work/terminal.txt" 2>&1 || {
    cat "$work/terminal.txt"; echo "the game did not run"; exit 1; }

files=("$BIN")
[ -e "$MODULE" ] && files+=("$MODULE")
for f in "${files[@]}"; do readelf -d "$f"; done | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u > "$work/needed.txt"

python3 - "$work/trace.jsonl" "$work/needed.txt" <<'CHECK'
import json, re, sys
credits = [e for e in map(json.loads, open(sys.argv[1])) if e["event"] == "screen" and e.get("name") == "credits"]
if not credits:
    sys.exit("the credits page was not shown")
text = credits[-1]["text"]
# Library name as the soname starts, and the credit that names it.
credit = [
    ("libOgre", "OGRE"), ("libSDL2", "SDL2"), ("libopenal", "OPENAL SOFT"), ("libasound", "ALSA"),
    ("libsndfile", "LIBSNDFILE"), ("libBullet", "BULLET PHYSICS"), ("libLinearMath", "BULLET PHYSICS"),
    ("libRecast", "RECAST & DETOUR"), ("libDetour", "RECAST & DETOUR"), ("libfontconfig", "FONTCONFIG"),
    ("libpugixml", "PUGIXML"), ("libspdlog", "SPDLOG"), ("libfmt", "FMT"), ("libcurl", "LIBCURL"),
    ("libX11", "XLIB"),
]
# The C and C++ runtimes, and a sanitizer build's own.
runtime = re.compile(r"^(libc|libm|libdl|libpthread|libstdc\+\+|libgcc_s|ld-linux[-\w]*|libasan|libubsan)\.so")
failed = False
for soname in (line.strip() for line in open(sys.argv[2])):
    if not soname or runtime.match(soname):
        continue
    names = [name for prefix, name in credit if soname.startswith(prefix)]
    if not names:
        print("FAILED: %s is linked, and this check does not know its credit" % soname)
        failed = True
    elif names[0] + " \u2014 " not in text:
        print("FAILED: %s is linked, and the credits leave out %s" % (soname, names[0]))
        failed = True
if failed:
    sys.exit(1)
print("every linked library is credited")
CHECK
