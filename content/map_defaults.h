#pragma once
// The cell a new game starts in: the detective's office, on South Avenue
// beside the town square. The game scene and the map tools both use it.
constexpr int kStartColumn = 15;
constexpr int kStartRow = 11;
