#pragma once

#include "core/PathText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

// Any: an entry of whatever kind, also one that is neither (a link to
// nothing, a FIFO).
enum class TEntryKind { Directory, RegularFile, Any };

// The entries of one folder, for finding names as a case-insensitive file
// system would: the letter case of ASCII letters does not count.  When several
// entries differ only in case, the one spelled exactly as asked wins, then
// the first in byte order.  A folder that cannot be listed has no entries.
class TFolderListing {
public:
    explicit TFolderListing(const std::string& folder);

    // The entry's real name, when the folder holds one of that kind.
    std::optional<std::string> find(std::string_view name, TEntryKind kind) const;
    // folder + "/" + the entry's real name.
    std::optional<std::string> findPath(std::string_view name, TEntryKind kind) const;

private:
    struct Entry {
        std::string name;
        bool isDirectory;
        bool isRegularFile;
    };
    std::string folder_;
    std::vector<Entry> entries_;
};

// A single file name that stays inside the folder it is looked up in: not
// empty, not "." or "..", no '/' or '\', no control character.
bool isPlainFileName(std::string_view name);

} // namespace snv
