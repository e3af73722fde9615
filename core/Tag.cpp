#include "core/Tag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace snv {

bool TTag::containsTime(TDateTime time) const
{
    if (std::isnan(time) || std::isnan(startTime) || std::isnan(endTime))
        return false;
    const std::int64_t m = dateTimeToMillis(time);
    return dateTimeToMillis(startTime) <= m && m <= dateTimeToMillis(endTime);
}

bool TTag::matches(const TTag& tag) const
{
    if (std::isnan(startTime) || std::isnan(tag.startTime))
        return false;
    return dateTimeToMillis(startTime) == dateTimeToMillis(tag.startTime);
}

namespace {

bool sameTime(TDateTime a, TDateTime b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return dateTimeToMillis(a) == dateTimeToMillis(b);
}

} // namespace

bool TTag::sameAs(const TTag& tag) const
{
    return sameTime(startTime, tag.startTime) && sameTime(endTime, tag.endTime) && name == tag.name &&
           comment == tag.comment && exclude == tag.exclude;
}

bool TTag::overlaps(const TTag& tag) const
{
    return tag.containsTime(startTime) || tag.containsTime(endTime);
}

void TTag::deepCopy(const TTag& tag)
{
    *this = tag;
}

TTag& TTagList::add(const TTag& tag)
{
    tags_.push_back(std::make_unique<TTag>(tag));
    return *tags_.back();
}

bool TTagList::remove(const TTag* tag)
{
    const auto it = std::find_if(tags_.begin(), tags_.end(),
                                 [tag](const std::unique_ptr<TTag>& held) { return held.get() == tag; });
    if (it == tags_.end())
        return false;
    tags_.erase(it);
    return true;
}

bool TTagList::matchesExisting(const TTag& tag) const
{
    return std::any_of(begin(), end(), [&tag](const TTag& t) { return t.matches(tag); });
}

std::size_t TTagList::countSame(const TTag& tag) const
{
    return static_cast<std::size_t>(std::count_if(begin(), end(), [&tag](const TTag& t) { return t.sameAs(tag); }));
}

namespace {

// What sameAs compares, as one value: a time is its whole millisecond, or
// missing.  The texts refer to the tag the key was made of.
struct TTagKey {
    bool startMissing;
    std::int64_t startMs;
    bool endMissing;
    std::int64_t endMs;
    std::string_view name;
    std::string_view comment;
    bool exclude;

    bool operator==(const TTagKey&) const = default;
};

TTagKey keyOf(const TTag& tag)
{
    const bool startMissing = std::isnan(tag.startTime);
    const bool endMissing = std::isnan(tag.endTime);
    return {startMissing, startMissing ? 0 : dateTimeToMillis(tag.startTime),
            endMissing,   endMissing ? 0 : dateTimeToMillis(tag.endTime),
            tag.name,     tag.comment,
            tag.exclude};
}

struct TTagKeyHash {
    std::size_t operator()(const TTagKey& k) const
    {
        std::size_t h = std::hash<std::string_view>{}(k.name);
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::string_view>{}(k.comment));
        mix(std::hash<std::int64_t>{}(k.startMs));
        mix(std::hash<std::int64_t>{}(k.endMs));
        mix((k.startMissing ? 1u : 0u) | (k.endMissing ? 2u : 0u) | (k.exclude ? 4u : 0u));
        return h;
    }
};

} // namespace

std::size_t TTagList::addStored(std::span<const TTag> stored)
{
    // Per tag of the file: how often the list holds it, and how often the
    // file has held it so far.  The n-th time the file holds a tag, it
    // enters when the list held it fewer than n times.
    struct TCounts {
        std::size_t inList = 0;
        std::size_t inFile = 0;
    };
    std::unordered_map<TTagKey, TCounts, TTagKeyHash> counts;
    counts.reserve(stored.size());
    for (const TTag& tag : stored)
        counts.try_emplace(keyOf(tag));
    for (const TTag& tag : *this)
        if (const auto it = counts.find(keyOf(tag)); it != counts.end())
            ++it->second.inList;
    std::size_t added = 0;
    for (const TTag& tag : stored) {
        TCounts& c = counts.find(keyOf(tag))->second;
        if (++c.inFile > c.inList) {
            add(tag);
            ++added;
        }
    }
    return added;
}

bool TTagList::overlapsExisting(const TTag& tag) const
{
    return std::any_of(begin(), end(),
                       [&tag](const TTag& t) { return tag.overlaps(t) || t.overlaps(tag); });
}

TTag* TTagList::tagAtTime(TDateTime time)
{
    return const_cast<TTag*>(std::as_const(*this).tagAtTime(time));
}

const TTag* TTagList::tagAtTime(TDateTime time) const
{
    const auto it = std::find_if(begin(), end(), [time](const TTag& t) { return t.containsTime(time); });
    return it == end() ? nullptr : &*it;
}

bool TTagList::isExcludedAtTime(TDateTime time) const
{
    return std::any_of(begin(), end(),
                       [time](const TTag& t) { return t.exclude && t.containsTime(time); });
}

} // namespace snv
