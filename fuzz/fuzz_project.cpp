// A level file made of arbitrary bytes joins a project as the program joins
// it: next to another recorder's file, calibrated, and then asked for the
// project's span and period count, the statistics and level maps of a
// selection over its first periods, and its chart series.  Nothing may
// crash, and the project's dates must stay in order.
#include "core/MessageBox.h"
#include "core/Tag.h"
#include "dsp/WeightingList.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFile.h"
#include "FuzzScratch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace snv;

namespace {

class SilentMessages final : public IMessageBox {
public:
    void showMessage(const std::string&) override { ++shown; }
    bool askYesNo(const std::string&) override { return false; }
    int shown = 0;
};

// Periods of a selection and of a chart series are capped so one input
// stays quick.
constexpr std::int64_t mostPeriods = 4096;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A second recorder's file of eight periods with the same period, starting
// where the fuzzed file starts.
std::unique_ptr<TLevFile> companion(const TLevFile& lev)
{
    auto other = std::make_unique<TLevFile>();
    other->hydrophoneID = "companion";
    other->LVXFilename = "companion.lvx";
    other->startTime = lev.startTime;
    other->dt = lev.dt;
    other->bands.init(TMedium::Water);
    other->bands.setMaxBandInd(3);
    other->data.assign(8, {60, 70});
    other->spectrum.assign(4, std::vector<double>(8, 54));
    return other;
}

const TWeighting& aWeighting(std::uint8_t choice)
{
    static const TWeightingList weightings = [] {
        TWeightingList list;
        list.loadDefault(TMedium::Water);
        return list;
    }();
    return weightings[choice % weightings.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentMessages messages;
    const std::string input = fuzz::scratch("project").file("input.lvx");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    THydrophones project;
    const int before = messages.shown;
    std::unique_ptr<TLevFile> lev = TLevFile::createFromXML(input, project.tags, messages);
    if (messages.shown != before || lev->dataLength() == 0)
        return 0;
    auto other = companion(*lev);
    THydrophone* phone = project.addLevFile(lev, messages);
    check(phone != nullptr && phone->count() == 1);
    const TLevFile& file = phone->levFile(0);
    if (!phone->calibration.isOK())
        phone->calibration.zero();
    if (THydrophone* second = project.addLevFile(other, messages))
        second->calibration.zero();

    // The span and the grid of periods.
    const TDateTime start = project.startTime();
    const TDateTime end = project.endTime();
    // Before 1899-12-30 date-times do not grow with time: compare instants.
    check(dateTimeToMillis(file.endTime()) >= dateTimeToMillis(file.startTime));
    if (start != nullDate) {
        check(std::isfinite(end) && dateTimeToMillis(end) >= dateTimeToMillis(start));
        check(std::isfinite(project.totalTimeSeconds()) && project.totalTimeSeconds() >= 0);
    }
    const std::int64_t periods = std::min(project.totalSamples(), mostPeriods);
    (void)project.startSampleForPhone(*phone);

    // A selection over the first periods, with events and a weighting.
    const double seconds = static_cast<double>(std::max<std::int64_t>(periods, 2)) * project.dt();
    const TDateTime selectionEnd = incMilliSecond(start, static_cast<std::int64_t>(std::min(seconds, 1e12) * 1000));
    const TTimeRange selection(start, selectionEnd);
    TEventSettings events;
    events.enabled = size % 2 == 0;
    events.threshold = 50;
    events.slopeThreshold = 0;
    const TWeighting& weighting = aWeighting(data[0]);
    const auto stats = project.levelsWithTimeRange(selection, weighting, events, {}, nullptr, nullptr);
    if (selection.exists())
        check(stats.size() == project.count());
    TLevelMaps maps;
    project.levelsMapsWithTimeRange(selection, weighting, maps, {}, nullptr, nullptr);

    // The chart series, when the recorder's span is of a chart's size.
    if (std::floor(phone->totalTimeSeconds() / phone->dt()) <= static_cast<double>(mostPeriods)) {
        std::vector<double> leqs, lpks, weighted;
        std::vector<TDateTime> times;
        phone->allSamplesLeqLpkTime(leqs, lpks, weighted, times, static_cast<double>(project.startSampleForPhone(*phone)),
                                    start, weighting, nullptr);
        for (TDateTime t : times)
            check(std::isnan(t) || dateTimeToMillis(t) >= dateTimeToMillis(start));
    }
    return 0;
}
