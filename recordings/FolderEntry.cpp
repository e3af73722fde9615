#include "recordings/FolderEntry.h"

#include "core/TextCase.h"

#include <algorithm>
#include <filesystem>

namespace snv {

TFolderListing::TFolderListing(const std::string& folder) : folder_(folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        Entry e{it->path().filename().string(), it->is_directory(typeError), false};
        e.isRegularFile = it->is_regular_file(typeError);
        entries_.push_back(std::move(e));
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

std::optional<std::string> TFolderListing::find(std::string_view name, TEntryKind kind) const
{
    const Entry* best = nullptr;
    for (const auto& entry : entries_) {
        const bool kindMatches = kind == TEntryKind::Any         ? true
                                 : kind == TEntryKind::Directory ? entry.isDirectory
                                                                 : entry.isRegularFile;
        if (!kindMatches || !equalsIgnoreCase(entry.name, name))
            continue;
        if (entry.name == name)
            return entry.name;
        if (!best)
            best = &entry;
    }
    if (!best)
        return std::nullopt;
    return best->name;
}

std::optional<std::string> TFolderListing::findPath(std::string_view name, TEntryKind kind) const
{
    auto found = find(name, kind);
    if (!found)
        return std::nullopt;
    return joinPath(folder_, *found);
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

} // namespace snv
