/*
 * Builds the source path string once, on the first call.
 */
#include "tests/support/source_dir.h"

namespace testing_support {

const std::string& sourceDir() {
    static const std::string dir = TOLVANE_SOURCE_DIR;
    return dir;
}

}  // namespace testing_support
