#include "core/Tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace snv;

namespace {

constexpr double tagNaN = std::numeric_limits<double>::quiet_NaN();

TDateTime at(int hour, int minute, int second = 0, int millis = 0)
{
    return encodeDateTime({2023, 1, 5, hour, minute, second, millis});
}

TTag tag(TDateTime start, TDateTime end, const std::string& name = "", bool exclude = false)
{
    TTag t;
    t.startTime = start;
    t.endTime = end;
    t.name = name;
    t.exclude = exclude;
    return t;
}

std::vector<std::string> names(const TTagList& list)
{
    std::vector<std::string> out;
    for (const TTag& t : list)
        out.push_back(t.name);
    return out;
}

} // namespace

TEST(Tag, NewTagIsZeroAndEmpty)
{
    const TTag t;
    EXPECT_EQ(t.startTime, 0.0);
    EXPECT_EQ(t.endTime, 0.0);
    EXPECT_EQ(t.name, "");
    EXPECT_EQ(t.comment, "");
    EXPECT_FALSE(t.exclude);
}

TEST(Tag, ContainsTimeIncludesBothEnds)
{
    const TTag t = tag(at(10, 0), at(11, 0));
    struct Case {
        TDateTime time;
        bool contained;
        const char* what;
    };
    const Case cases[] = {
        {at(10, 0), true, "start"},
        {at(11, 0), true, "end"},
        {at(10, 30), true, "middle"},
        {at(10, 0) + 1.0 / 24, true, "end by sum"},
        {at(9, 59, 59, 999), false, "millisecond before"},
        {at(11, 0, 0, 1), false, "millisecond after"},
        {tagNaN, false, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.containsTime(c.time), c.contained) << c.what;
    EXPECT_FALSE(tag(tagNaN, at(11, 0)).containsTime(at(10, 30)));
}

TEST(Tag, MatchesComparesStartsOnly)
{
    const TTag t = tag(at(10, 0), at(11, 0));
    EXPECT_TRUE(t.matches(tag(at(10, 0), at(12, 0))));
    EXPECT_TRUE(t.matches(tag(at(9, 0) + 1.0 / 24, at(10, 0))));
    EXPECT_FALSE(t.matches(tag(at(10, 0, 0, 1), at(11, 0))));
    EXPECT_FALSE(tag(tagNaN, tagNaN).matches(tag(tagNaN, tagNaN)));
}

TEST(Tag, OverlapRulesAgainstAnExistingTag)
{
    TTagList list;
    const TTag& existing = list.add(tag(at(10, 0), at(11, 0), "existing"));
    struct Case {
        TTag candidate;
        bool overlapsExisting;  // the candidate's start or end lies in the existing tag
        bool existingOverlaps;  // the existing tag's start or end lies in the candidate
        const char* what;
    };
    const Case cases[] = {
        {tag(at(10, 15), at(10, 45)), true, false, "inside"},
        {tag(at(9, 0), at(12, 0)), false, true, "around"},
        {tag(at(10, 0), at(11, 0)), true, true, "same span"},
        {tag(at(11, 0), at(12, 0)), true, true, "starts at the end"},
        {tag(at(9, 0), at(10, 0)), true, true, "ends at the start"},
        {tag(at(9, 30), at(10, 30)), true, true, "across the start"},
        {tag(at(10, 30), at(11, 30)), true, true, "across the end"},
        {tag(at(9, 0), at(9, 59, 59, 999)), false, false, "just before"},
        {tag(at(11, 0, 0, 1), at(12, 0)), false, false, "just after"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.candidate.overlaps(existing), c.overlapsExisting) << c.what;
        EXPECT_EQ(existing.overlaps(c.candidate), c.existingOverlaps) << c.what;
        EXPECT_EQ(list.overlapsExisting(c.candidate), c.overlapsExisting || c.existingOverlaps) << c.what;
    }
    // A tag of the list meets itself: editing callers allow for that.
    EXPECT_TRUE(list.overlapsExisting(existing));
}

TEST(Tag, EmptyListAnswersNothing)
{
    const TTagList list;
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.overlapsExisting(tag(at(10, 0), at(11, 0))));
    EXPECT_FALSE(list.matchesExisting(tag(at(10, 0), at(11, 0))));
    EXPECT_EQ(list.tagAtTime(at(10, 0)), nullptr);
    EXPECT_FALSE(list.isExcludedAtTime(at(10, 0)));
}

TEST(Tag, TagAtTimeGivesTheFirstAdded)
{
    TTagList list;
    TTag& first = list.add(tag(at(10, 0), at(11, 0), "first"));
    TTag& second = list.add(tag(at(10, 30), at(12, 0), "second"));
    EXPECT_EQ(list.tagAtTime(at(10, 45)), &first);
    EXPECT_EQ(list.tagAtTime(at(11, 0)), &first);
    EXPECT_EQ(list.tagAtTime(at(11, 30)), &second);
    EXPECT_EQ(list.tagAtTime(at(12, 0)), &second);
    EXPECT_EQ(list.tagAtTime(at(12, 0, 0, 1)), nullptr);
    EXPECT_EQ(list.tagAtTime(tagNaN), nullptr);

    ASSERT_TRUE(list.remove(&first));
    EXPECT_EQ(list.tagAtTime(at(10, 45)), &second);
}

TEST(Tag, ExcludedTagsMarkTheirTime)
{
    TTagList list;
    list.add(tag(at(10, 0), at(11, 0), "kept", false));
    list.add(tag(at(10, 30), at(12, 0), "excluded", true));
    EXPECT_FALSE(list.isExcludedAtTime(at(10, 15)));
    EXPECT_TRUE(list.isExcludedAtTime(at(10, 45))); // under both; the excluded one counts
    EXPECT_TRUE(list.isExcludedAtTime(at(10, 30)));
    EXPECT_TRUE(list.isExcludedAtTime(at(12, 0)));
    EXPECT_FALSE(list.isExcludedAtTime(at(12, 0, 0, 1)));
    EXPECT_FALSE(list.isExcludedAtTime(tagNaN));
}

TEST(Tag, MatchesExistingFindsTheSameStart)
{
    TTagList list;
    list.add(tag(at(10, 0), at(11, 0)));
    list.add(tag(at(13, 0), at(14, 0)));
    EXPECT_TRUE(list.matchesExisting(tag(at(13, 0), at(13, 5))));
    EXPECT_FALSE(list.matchesExisting(tag(at(10, 30), at(11, 0))));
}

TEST(Tag, StoredTagsEnterOnceUnlessTheyDifferInAnything)
{
    TTag base = tag(at(10, 0), at(11, 0), "ship");
    base.comment = "passing";
    const auto changed = [&base](auto change) {
        TTag t = base;
        change(t);
        return t;
    };
    struct Case {
        const char* what;
        TTag stored;
        bool same;
    };
    const Case cases[] = {
        {"equal", base, true},
        {"other end", changed([](TTag& t) { t.endTime = at(11, 0, 0, 1); }), false},
        {"other start", changed([](TTag& t) { t.startTime = at(9, 59, 59, 999); }), false},
        {"other name", changed([](TTag& t) { t.name = "Ship"; }), false},
        {"other comment", changed([](TTag& t) { t.comment = ""; }), false},
        {"excluded", changed([](TTag& t) { t.exclude = true; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base.sameAs(c.stored), c.same);
        EXPECT_EQ(c.stored.sameAs(base), c.same);
        TTagList list;
        list.add(base);
        const std::vector<TTag> file = {c.stored};
        EXPECT_EQ(list.addStored(file), c.same ? 0u : 1u);
        EXPECT_EQ(list.size(), c.same ? 1u : 2u);
    }
}

TEST(Tag, StoredTagsKeepHowOftenOneFileHoldsThem)
{
    const TTag part = tag(at(10, 0), at(11, 0), "part");
    const TTag other = tag(at(10, 0), at(11, 0), "part", true);
    TTagList list;
    // Two equal parts (two recorders recording at once) and a third that
    // differs only in its exclusion, stored in each recorder's file.
    const std::vector<TTag> file = {part, other, part};
    EXPECT_EQ(list.addStored(file), 3u);
    EXPECT_EQ(list.addStored(file), 0u);
    EXPECT_EQ(list.countSame(part), 2u);
    EXPECT_EQ(list.countSame(other), 1u);
    const std::vector<TTag> fewer = {part};
    EXPECT_EQ(list.addStored(fewer), 0u);
    EXPECT_EQ(list.size(), 3u);
}

// Files read one after another into one list, drawn from a small pool of
// tags so that many are equal: the list afterwards holds what the rule says,
// worked out tag by tag: the n-th time a file holds a tag, the tag enters
// when the list then holds it fewer than n times.
TEST(Tag, StoredTagsOfManyFilesFollowTheRuleTagByTag)
{
    std::mt19937 random(23);
    std::vector<TTag> pool;
    for (int i = 0; i < 12; ++i) {
        TTag t = tag(at(10, i % 4), at(10, i % 4, 30), i % 3 ? "ship" : "rain", i % 2 == 0);
        t.comment = i % 5 ? "" : "loud";
        pool.push_back(t);
    }
    pool.push_back(tag(tagNaN, at(11, 0), "no start"));
    pool.push_back(tag(tagNaN, at(11, 0), "no start"));
    TTag later = pool[4];
    later.startTime = at(10, 0, 0, 1); // a millisecond after pool[4]
    pool.push_back(later);

    TTagList list;
    std::vector<TTag> expected;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> length(0, 30);
    for (int file = 0; file < 40; ++file) {
        std::vector<TTag> stored;
        for (int n = length(random); n > 0; --n)
            stored.push_back(pool[pick(random)]);
        std::size_t added = 0;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const auto same = [&](const TTag& t) { return t.sameAs(stored[i]); };
            const auto timesInFile = std::count_if(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(i) + 1, same);
            if (std::count_if(expected.begin(), expected.end(), same) < timesInFile) {
                expected.push_back(stored[i]);
                ++added;
            }
        }
        ASSERT_EQ(list.addStored(stored), added) << "file " << file;
        ASSERT_EQ(list.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(list[i].sameAs(expected[i])) << "file " << file << ", tag " << i;
    }
    EXPECT_GT(list.size(), pool.size());
}

TEST(Tag, DeepCopyTakesEveryField)
{
    TTag source = tag(at(10, 0), at(11, 0), "Ship passing", true);
    source.comment = "engine noise";
    TTag copy;
    copy.deepCopy(source);
    EXPECT_EQ(copy.startTime, source.startTime);
    EXPECT_EQ(copy.endTime, source.endTime);
    EXPECT_EQ(copy.name, "Ship passing");
    EXPECT_EQ(copy.comment, "engine noise");
    EXPECT_TRUE(copy.exclude);
}

TEST(Tag, ListOwnsItsTagsInInsertionOrder)
{
    TTagList list;
    TTag& first = list.add(tag(at(1, 0), at(1, 30), "a"));
    for (int i = 0; i < 100; ++i)
        list.add(tag(at(2, 0), at(2, 30), "b" + std::to_string(i)));
    // Tags keep their address while the list grows.
    EXPECT_EQ(&list[0], &first);
    EXPECT_EQ(first.name, "a");
    EXPECT_EQ(list.size(), 101u);
    EXPECT_EQ(names(list)[1], "b0");

    TTag* middle = &list[50];
    EXPECT_TRUE(list.remove(middle));
    EXPECT_FALSE(list.remove(middle));
    EXPECT_FALSE(list.remove(nullptr));
    const TTag outsider;
    EXPECT_FALSE(list.remove(&outsider));
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(list[50].name, "b50");

    list.clear();
    EXPECT_TRUE(list.empty());
}
