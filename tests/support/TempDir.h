#pragma once

#include <filesystem>
#include <string>

namespace snv::test {

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A committed fixture: <test data folder>/<folder>/<name>, the data folder
// coming from SONIVEL_TEST_DATA (tests/data when unset).
std::string testDataFile(const std::string& folder, const std::string& name);

// Writes bytes to a file, replacing it.
void writeBytes(const std::string& fileName, const std::string& bytes);
std::string readBytes(const std::string& fileName);

} // namespace snv::test
