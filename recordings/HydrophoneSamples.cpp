/*
 * Reads the audio of a time window from the recorder's recordings. exportSelectedAsWAV hands the
 * window to the first file holding both of its ends. selectedSamples collects the files the window
 * touches and checks the memory it would need against a budget, using the largest rate and sample
 * size among them. It then reads one file directly when that file holds the whole window;
 * otherwise it reads each file's part into a sample group and stitches the groups, with gaps as
 * silence. Integer samples are divided by their full scale to lie within +-1.
 */
#include "recordings/Hydrophone.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/NotANumber.h"
#include "core/SampleFrames.h"
#include "recordings/SampleGroup.h"
#include "recordings/SampleWindowBudget.h"
#include "recordings/WAVReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

enum class Depth { Int16, Int24, Int32, Float32 };

// 24 bits gives Int24, and 32 bits gives Int32 for PCM or Float32 for any other format; every
// other bit count is read as 16-bit.
Depth depthOf(std::int32_t bits, TWAVAudioFormat format)
{
    if (bits == 24)
        return Depth::Int24;
    if (bits == 32)
        return format == TWAVAudioFormat::PCM ? Depth::Int32 : Depth::Float32;
    return Depth::Int16;
}

// Bytes per stored sample, used only for the memory estimate; Int32 and Float32 both take 4.
int rawBytes(Depth depth)
{
    switch (depth) {
    case Depth::Int16: return 2;
    case Depth::Int24: return 3;
    default: return 4;
    }
}

// Full scale of the integer depths; floats are taken as they are.
double fullScale(Depth depth)
{
    switch (depth) {
    case Depth::Int16: return 32768.0;
    case Depth::Int24: return 8388608.0;
    case Depth::Int32: return 2147483648.0;
    default: return 1.0;
    }
}

// Reads start ... end of the file's recording into the group's array for
// its depth.
void readInto(const TLevFile& file, TDateTime start, TDateTime end, TSampleGroup& group, TWAVReadError& error)
{
    switch (depthOf(group.bits, group.audioFormat)) {
    case Depth::Int24: file.selectedSamples24(start, end, group.fs, group.samples24, error); break;
    case Depth::Int32: file.selectedSamples32PCM(start, end, group.fs, group.samples32PCM, error); break;
    case Depth::Float32: file.selectedSamples32(start, end, group.fs, group.samples32, error); break;
    case Depth::Int16: file.selectedSamples16(start, end, group.fs, group.samples16, error); break;
    }
}

void scaleToFullScale(std::vector<float>& samples, Depth depth)
{
    // For example, a 24-bit sample of 4194304 times 2^-23 gives 0.5, and -32768 in 16 bits gives
    // -1.0.
    const double scale = fullScale(depth);
    if (scale == 1.0)
        return;
    const auto factor = static_cast<float>(1.0 / scale); // a power of two: exact
    for (float& v : samples)
        v *= factor;
}

// The largest rate and sample size among the files' recordings; rate 0 when
// no header can be read (the reads then report the error).
void largestFormat(std::span<TLevFile* const> files, double& fs, int& bytes)
{
    // bytes starts at 2, the Int16 size, so it never falls below the smallest depth. A header that
    // throws EFileError is skipped, so one missing recording does not stop the estimate.
    fs = 0;
    bytes = 2;
    for (const TLevFile* file : files) {
        bytes = std::max(bytes, rawBytes(depthOf(file->bits, file->audioFormat)));
        try {
            TWAVInfo info;
            if (TWAVReader::readWAVHeader(file->WAVFilename, info))
                fs = std::max(fs, static_cast<double>(info.fs));
        } catch (const EFileError&) {
        }
    }
}

} // namespace

bool THydrophone::exportSelectedAsWAV(TDateTime exportStart, TDateTime exportEnd,
                                      const std::string& outFilename) const
{
    // files_ keeps the order the files were added, so where files overlap the earliest added one
    // writes the window.
    for (const TLevFile& file : files_)
        if (file.containsTime(exportStart) && file.containsTime(exportEnd))
            return file.exportSelectedAsWAV(exportStart, exportEnd, outFilename);
    return false;
}

void THydrophone::selectedSamples(TDateTime exportStart, TDateTime exportEnd, TDateTime& actualStart,
                                  TDateTime& actualEnd, double& fs, std::vector<float>& result,
                                  TWAVReadError& error, TLevFileList* wavFilePatches, IMessageBox& messages,
                                  std::size_t budgetBytes)
{
    result.clear();
    error = TWAVReadError::TNone;

    // A file is touched when it holds either end of the window or when isBetween reports it for
    // the window.
    std::vector<TLevFile*> touched;
    for (TLevFile& file : files_)
        if (file.containsTime(exportStart) || file.containsTime(exportEnd) || file.isBetween(exportStart, exportEnd))
            touched.push_back(&file);

    if (!touched.empty()) {
        double largestFs = 0;
        int bytes = 2;
        largestFormat(touched, largestFs, bytes);
        // A non-finite span or a rate of 0 counts as 0 frames. A refused window leaves result
        // empty and fs NaN.
        const double millis = THelper::millisBetween(exportStart, exportEnd);
        const double frames = std::isfinite(millis) && largestFs > 0
                                  ? static_cast<double>(framesInMillis(static_cast<std::int64_t>(millis), largestFs))
                                  : 0.0;
        if (const std::string message = sampleWindowBudgetMessage(frames, bytes, budgetBytes); !message.empty()) {
            messages.showMessage(message);
            fs = nan;
            error = TWAVReadError::TReadFileError;
            return;
        }
    }

    // Only TFileNotFound puts a file on wavFilePatches; other read errors are returned through
    // error alone.
    const auto missing = [&](TLevFile* file, TWAVReadError readError) {
        if (readError == TWAVReadError::TFileNotFound && wavFilePatches)
            wavFilePatches->add(*file);
    };

    TSampleGroups groups;
    bool readFailed = false;
    for (TLevFile* file : touched) {
        TSampleGroup group(file->bits, file->audioFormat);
        TWAVReadError readError = TWAVReadError::TNone;
        // This path returns at once, even when readError is set, and result then holds whatever
        // the read gave.
        if (file->containsTime(exportStart) && file->containsTime(exportEnd)) {
            // The window lies in one recording.
            readInto(*file, exportStart, exportEnd, group, readError);
            result.resize(static_cast<std::size_t>(group.nSamples()));
            for (std::size_t i = 0; i < result.size(); ++i)
                result[i] = group.rawSample(i);
            scaleToFullScale(result, depthOf(group.bits, group.audioFormat));
            fs = group.fs;
            error = readError;
            missing(file, readError);
            actualStart = exportStart;
            actualEnd = exportEnd;
            return;
        }
        // A file lying inside the window is read whole. One holding the window's start is read
        // from there to its own end. Otherwise it holds the end and is read from its start to
        // exportEnd. group.startTime places each part when the groups are stitched.
        if (file->isBetween(exportStart, exportEnd)) {
            group.startTime = file->startTime;
            readInto(*file, file->startTime, file->endTime(), group, readError);
        } else if (file->containsTime(exportStart)) {
            group.startTime = exportStart;
            readInto(*file, exportStart, file->endTime(), group, readError);
        } else {
            group.startTime = file->startTime;
            readInto(*file, file->startTime, exportEnd, group, readError);
        }
        // A failed file is dropped, but the remaining files are still read, so error can be set
        // while result holds samples.
        if (readError != TWAVReadError::TNone) {
            error = readError;
            readFailed = true;
            missing(file, readError);
            continue;
        }
        groups.groups.push_back(std::move(group));
    }

    if (groups.groups.empty()) {
        fs = nan;
        // A recording that was in the window but could not be read keeps its
        // error; only a window that touches no recording is out of range.
        if (!readFailed)
            error = TWAVReadError::TNotInTimeRange;
        return;
    }
    // The rate and the actual bounds come from the stitched groups, not from the window asked for.
    const TSampleGroup& first = groups.groups.front();
    fs = first.fs;
    result = groups.stitchSamples();
    actualStart = groups.startTime;
    actualEnd = groups.endTime;
    // The first group's depth sets the scale for all stitched samples; float recordings keep their
    // values.
    if (first.audioFormat == TWAVAudioFormat::PCM)
        scaleToFullScale(result, depthOf(first.bits, TWAVAudioFormat::PCM));
}

} // namespace snv
