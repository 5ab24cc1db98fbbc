# Sourced by the run tests: a scratch folder `work` (removed on exit) and
# headless_run SEED SCRIPT FRAMES, which plays the input script with a trace
# into $work/trace.jsonl, the save in $work/data and the terminal's output in
# $work/terminal.txt, and fails the test if the game does not run.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

headless_run() {
  TOLVANE_STATE_DIR="$work/state" "$BIN" --headless --seed "$1" --data-dir "$work/data" \
    --input-script "$2" --frames "$3" --trace "$work/trace.jsonl" > "$work/terminal.txt" 2>&1 || {
      cat "$work/terminal.txt"; echo "the game did not run"; exit 1; }
}
