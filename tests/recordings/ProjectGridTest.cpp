#include "core/Helper.h"
#include "recordings/ProjectGrid.h"

#include <gtest/gtest.h>

using namespace snv;

TEST(ProjectGrid, PeriodTimesAreThoseOfIndexToOverallTime)
{
    const TDateTime start = encodeDateTime({2023, 3, 26, 1, 59, 58, 250});
    for (const double dt : {0.125, 0.1, 0.3, 1.0 / 3.0, 0.5, 1.0, 2.5, 60.0}) {
        SCOPED_TRACE(dt);
        const TProjectGrid grid(start, dt);
        for (std::int64_t ind = -5; ind < 2000000; ind += ind < 1000 ? 1 : 997)
            ASSERT_EQ(grid.millisAt(ind), dateTimeToMillis(THelper::indexToOverallTime(ind, dt, start))) << ind;
    }
    EXPECT_EQ(TProjectGrid(start, 0).millisAt(1), TProjectGrid::noTime);
}
