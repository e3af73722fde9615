#pragma once

#include "core/DateTime.h"
#include "core/IndirectIterator.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace snv {

// A named span of the recordings.  An excluded tag's span is left out of the
// level statistics.  Times are compared as whole milliseconds.
struct TTag {
    TDateTime startTime = 0;
    TDateTime endTime = 0;
    std::string name;
    std::string comment;
    bool exclude = false;

    // startTime <= time <= endTime, both ends included.
    bool containsTime(TDateTime time) const;
    // Both tags start at the same time.
    bool matches(const TTag& tag) const;
    // Both tags are the same in everything: times, name, comment, exclusion.
    bool sameAs(const TTag& tag) const;
    // The other tag contains this tag's start or its end.
    bool overlaps(const TTag& tag) const;
    void deepCopy(const TTag& tag);
};

// The project's tags in the order they were added.  The list owns its tags;
// a tag keeps its address while it is in the list, so callers may hold on to
// the pointers the list hands out until the tag is removed.
//
// The tests walk the list in order and stop at the first hit.  They do not
// skip the tag they are given: a caller testing a tag that is already in the
// list (while editing it) must allow for that.
class TTagList {
public:
    // Iterates over the tags themselves, not their holders.
    using iterator = TIndirectIterator<TTag, std::vector<std::unique_ptr<TTag>>::iterator,
                                       [](const std::unique_ptr<TTag>& tag) { return tag.get(); }>;
    using const_iterator =
        TIndirectIterator<const TTag, std::vector<std::unique_ptr<TTag>>::const_iterator,
                          [](const std::unique_ptr<TTag>& tag) -> const TTag* { return tag.get(); }>;

    // Appends a copy of the tag and returns the list's own tag.
    TTag& add(const TTag& tag);
    // Removes and frees the tag; false when it is not in the list.
    bool remove(const TTag* tag);
    void clear() { tags_.clear(); }

    std::size_t size() const { return tags_.size(); }
    bool empty() const { return tags_.empty(); }
    TTag& operator[](std::size_t index) { return *tags_[index]; }
    const TTag& operator[](std::size_t index) const { return *tags_[index]; }
    iterator begin() { return iterator(tags_.begin()); }
    iterator end() { return iterator(tags_.end()); }
    const_iterator begin() const { return const_iterator(tags_.begin()); }
    const_iterator end() const { return const_iterator(tags_.end()); }

    // Some tag of the list starts when the given one does.
    bool matchesExisting(const TTag& tag) const;
    // How many tags of the list are the same as the given one (sameAs).
    std::size_t countSame(const TTag& tag) const;
    // Adds the tags read from one level file; returns how many were added.
    // A file holds every project tag that meets its span, so a tag already
    // in the list is not added again.  Tags that differ in anything all
    // enter, also when they share their start (the parts of one selection
    // over recorders recording at once).  A tag the file holds n times
    // (equal parts of such recorders) is in the list n times afterwards.
    std::size_t addStored(std::span<const TTag> stored);
    // Some tag of the list and the given one overlap either way: containment
    // and touching ends count.
    bool overlapsExisting(const TTag& tag) const;
    // The first tag that contains the time, nullptr when none.
    TTag* tagAtTime(TDateTime time);
    const TTag* tagAtTime(TDateTime time) const;
    // Some excluded tag contains the time.
    bool isExcludedAtTime(TDateTime time) const;

private:
    std::vector<std::unique_ptr<TTag>> tags_;
};

} // namespace snv
