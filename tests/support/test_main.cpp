// The main of every test executable: tests keep their save, settings and
// logs in the build folder, never in the player's home, and log quietly.
// Set here rather than through CTest, whose discovered tests take only the
// first variable of an environment list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string home = std::string(TOLVANE_BINARY_DIR) + "/test-home";
    setenv("TOLVANE_QUIET_LOG", "1", 0);
    setenv("TOLVANE_DATA_DIR", (home + "/data").c_str(), 0);
    setenv("TOLVANE_CONFIG_DIR", (home + "/config").c_str(), 0);
    setenv("TOLVANE_STATE_DIR", (home + "/state").c_str(), 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
