# Sourced by the window runs and benches.
# room_save DIR SEED COL ROW writes DIR/SaveFile.xml, a save at full health
# that continues on SEED's map in the room at (COL, ROW).
room_save() {
  mkdir -p "$1"
  cat > "$1/SaveFile.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<GameData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <randomSeed>$2</randomSeed>
  <HP>2</HP>
  <currRoom><int>$3</int><int>$4</int></currRoom>
</GameData>
XML
}

# room_shot BIN DIR SEED COL ROW PNG [SETTINGS]: a 1280x720 screenshot of that
# room after 40 frames, with fresh save, settings (SETTINGS, a JSON object)
# and log folders under DIR; the run's output in DIR/log. Fails as the run does.
room_shot() {
  local bin="$1" dir="$2"
  rm -rf "$dir/data" "$dir/config"
  room_save "$dir/data" "$3" "$4" "$5"
  mkdir -p "$dir/config"
  printf '%s\n' "${7:-{\}}" > "$dir/config/settings.json"
  TOLVANE_CONFIG_DIR="$dir/config" TOLVANE_STATE_DIR="$dir/state" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --continue --data-dir "$dir/data" --frames 40 \
    --screenshot "$6" > "$dir/log" 2>&1
}
