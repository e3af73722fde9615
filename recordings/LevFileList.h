#pragma once

#include "core/IndirectIterator.h"
#include "recordings/LevFile.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace snv {

// A list of level files in the order they were added.  Whether it owns its
// files is chosen when it is made: an owning list frees a file when it is
// removed or when the list goes (unless it is shared, below); a list that
// does not own its files only refers to files that live elsewhere.
class TLevFileList {
    struct Entry {
        TLevFile* file = nullptr;
        std::shared_ptr<TLevFile> holder;  // set in an owning list
    };

public:
    using iterator = TIndirectIterator<TLevFile, std::vector<Entry>::iterator,
                                       [](const Entry& entry) { return entry.file; }>;
    using const_iterator = TIndirectIterator<const TLevFile, std::vector<Entry>::const_iterator,
                                             [](const Entry& entry) -> const TLevFile* { return entry.file; }>;

    explicit TLevFileList(bool ownObjects) : ownsObjects_(ownObjects) {}
    TLevFileList(TLevFileList&&) noexcept = default;
    TLevFileList& operator=(TLevFileList&&) noexcept = default;

    bool ownsObjects() const { return ownsObjects_; }

    // Appends a file to an owning list, which takes it over; returns it.
    // Throws std::logic_error for a list that does not own its files, or
    // std::invalid_argument for none.
    TLevFile& add(std::unique_ptr<TLevFile> file);
    // Appends a file that lives elsewhere to a list that does not own its
    // files; throws std::logic_error for an owning list.
    void add(TLevFile& file);
    // Removes the file (an owning list frees it); false when not in the list.
    bool remove(const TLevFile* file);
    // Takes the file out of an owning list without freeing it; none when it
    // is not in the list.  Throws std::logic_error for a list that does not
    // own its files.
    std::shared_ptr<TLevFile> extract(const TLevFile* file);
    void clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    TLevFile& operator[](std::size_t index) { return *entries_[index].file; }
    const TLevFile& operator[](std::size_t index) const { return *entries_[index].file; }
    // Position of the file, -1 when not in the list.
    int indexOf(const TLevFile* file) const;
    // File i of an owning list, shared: whoever holds it keeps it when the
    // list lets it go (levels read while the project changes).  Throws
    // std::logic_error for a list that does not own its files.
    std::shared_ptr<const TLevFile> shared(std::size_t index) const;

    iterator begin() { return iterator(entries_.begin()); }
    iterator end() { return iterator(entries_.end()); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

private:
    bool ownsObjects_;
    std::vector<Entry> entries_;
};

} // namespace snv
