#include "core/Tag.h"

#include <algorithm>
#include <cmath>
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

std::size_t TTagList::addStored(std::span<const TTag> stored)
{
    std::size_t added = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const TTag& tag = *it;
        const auto timesInFile = static_cast<std::size_t>(
            std::count_if(stored.begin(), it + 1, [&tag](const TTag& t) { return t.sameAs(tag); }));
        if (countSame(tag) < timesInFile) {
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
