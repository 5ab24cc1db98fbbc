#pragma once
// A game scene without map tables, so no map is built: the controller, the
// player with his riddle controller, and optionally the menu controller
// asking to continue; its save in a folder of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/riddleController.h"
#include "engine/io/folders.h"
#include "game/Game.h"
#include "player/PlayerController.h"
#include "tests/support/scene_driver.h"
#include "tests/support/temp_dir.h"
#include "ui/UIMain.h"
#include "world/RoomController.h"

namespace testing_support {

class TablelessGame : public ::testing::Test {
protected:
    void SetUp() override {
        eng::io::setPersistentDataPathOverride(dir.path());
        setenv("TOLVANE_ASSETS_DIR", dir.path().c_str(), 1);  // no tables here: no map is built
        savePath = (dir.path() / "SaveFile.xml").string();
    }
    void TearDown() override {
        eng::io::setPersistentDataPathOverride({});
        unsetenv("TOLVANE_ASSETS_DIR");
    }

    // The scene, standing in cell (12, 15); with `continueGame` the menu asks to continue.
    void build(bool continueGame) {
        auto& w = driver.world();
        if (continueGame) w.createObject("UIMain").addComponent<UIMain>().LoadGame = true;
        eng::Object& playerObj = w.createObject("Player");
        playerObj.setTag("Player");
        player = &playerObj.addComponent<PlayerController>();
        riddle = &playerObj.addComponent<riddleController>();
        eng::Object& ctl = w.createObject("GameController");
        rc = &ctl.addComponent<RoomController>();
        rc->currRoom = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{12, 15});
        game = &ctl.addComponent<Game>();
        driver.step();
    }

    TempDir dir;
    std::string savePath;
    SceneDriver driver;
    PlayerController* player = nullptr;
    riddleController* riddle = nullptr;
    RoomController* rc = nullptr;
    Game* game = nullptr;
};

}  // namespace testing_support
