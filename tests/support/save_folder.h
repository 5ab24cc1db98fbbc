#pragma once
// The saves of a test's runs go to its own folder, not to the build's, for
// as long as this object lives.
#include <filesystem>

#include "engine/io/folders.h"

namespace testing_support {

class SaveFolder {
public:
    explicit SaveFolder(const std::filesystem::path& folder) { eng::io::setPersistentDataPathOverride(folder); }
    ~SaveFolder() { eng::io::setPersistentDataPathOverride({}); }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
};

}  // namespace testing_support
