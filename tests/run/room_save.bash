# Sourced by the window runs and benches: room_save DIR SEED COL ROW writes
# DIR/SaveFile.xml, a save at full health that continues on SEED's map in the
# room at (COL, ROW).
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
