#pragma once
// The source tree, for the shipped files the tests read (assets, replays,
// fixtures). One file holds the path, so that the test programs' own
// compiles do not depend on where the tree was cloned.
#include <string>

namespace testing_support {

const std::string& sourceDir();

}  // namespace testing_support
