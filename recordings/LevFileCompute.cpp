#include "recordings/LevFile.h"

#include "core/Errors.h"
#include "core/FFTParameter.h"
#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "core/NotANumber.h"
#include "core/SampleFrames.h"
#include "dsp/CascadeBiquadFilter.h"
#include "dsp/DSP.h"
#include "dsp/BlockFilter.h"
#include "dsp/SampleKernels.h"
#include "recordings/FileProblemMessages.h"
#include "recordings/LevFileBandMap.h"
#include "recordings/LevFileComputation.h"
#include "recordings/WAVReader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace snv {

namespace {

constexpr double dcBlockerCoefficient = 0.99998;
constexpr std::int64_t chunksPerProgressStep = 40;
constexpr double lowestBandFrequency = 11.0;  // Hz: the first band is 12.5 Hz

// Samples per period when a period is a whole number of samples, else 0.
std::int64_t wholeSamplesPerPeriod(double fs, double dt)
{
    const double samples = fs * dt;
    const double whole = std::nearbyint(samples);
    return whole >= 1 && std::fabs(samples - whole) <= 1e-9 * samples ? static_cast<std::int64_t>(whole) : 0;
}

// At least one sample long, and on the millisecond grid of the program's
// times unless a whole number of samples.
bool periodIsUsable(double dt, double fs)
{
    return std::isfinite(dt) && dt > 0 && dt * fs >= 1.0 && (dt >= 0.001 || wholeSamplesPerPeriod(fs, dt) > 0);
}

// "12.5% in 30 s" with the user's decimal separator.
std::string progressText(double percent, std::int64_t seconds, const TFormatSettings& format)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    const char separator = format.decimalSeparator;
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text + "% in " + std::to_string(seconds) + " s";
}

std::vector<TBandLineRun> bandRuns(const std::vector<std::int32_t>& inds)
{
    std::vector<TBandLineRun> runs;
    for (std::size_t k = 0; k < inds.size(); ++k) {
        if (inds[k] < 0)
            continue;
        if (!runs.empty() && runs.back().band == inds[k] && runs.back().end == k)
            ++runs.back().end;
        else
            runs.push_back({inds[k], k, k + 1});
    }
    return runs;
}

static_assert(sizeof(TsnvCplx64f) == 2 * sizeof(double), "FFT lines are (re, im) pairs");

// Sum of 2 |X[k]|^2 over the lines of one run; bins holds (re, im) pairs.
double runPower(const double* bins, std::size_t first, std::size_t end)
{
    return 2.0 * detail::sampleKernels().sumMagSquared(bins + 2 * first, end - first);
}

bool orderIsUsable(int order)
{
    return order >= 2 && order <= TDSP::maxButterworthOrder && order % 2 == 0;
}

// The pre-filters asked for, or a message and none when one cannot be made.
struct TPreFilters {
    std::optional<TCascadeBiquadFilter> highPass;
    std::optional<TCascadeBiquadFilter> lowPass;
};

std::optional<TPreFilters> makePreFilters(double fs, double highF, double lowF, int HPfilterOrder,
                                          int LPfilterOrder, IMessageBox& messages)
{
    TPreFilters filters;
    if (!std::isnan(highF)) {
        auto def = orderIsUsable(HPfilterOrder) && highF > 0 && highF < fs / 2
                       ? TDSP::biquadHPButter(fs, highF, HPfilterOrder)
                       : std::nullopt;
        if (!def) {
            messages.showMessage("Problem with file: High-pass filter out of range (order 2 to 20 in steps of 2, "
                                 "corner above 0 Hz and below half the sampling rate)");
            return std::nullopt;
        }
        filters.highPass.emplace(std::move(def));
    }
    if (!std::isnan(lowF) && lowF < fs / 2) {
        auto def = orderIsUsable(LPfilterOrder) && lowF > 0 ? TDSP::biquadLPButter(fs, lowF, LPfilterOrder)
                                                           : std::nullopt;
        if (!def) {
            messages.showMessage("Problem with file: Low-pass filter out of range (order 2 to 20 in steps of 2, "
                                 "corner above 0 Hz)");
            return std::nullopt;
        }
        filters.lowPass.emplace(std::move(def));
    }
    return filters;
}

// The DC blocker, then the low-pass, then the high-pass, as one chain run in
// blocks.  The DC blocker starts from the first chunk's first sample.
TBlockFilter inputFilterChain(const TPreFilters& filters)
{
    std::vector<detail::TBiquadCoeffs> stages{dcBlockerStage(dcBlockerCoefficient)};
    for (const auto* f : {&filters.lowPass, &filters.highPass})
        if (*f)
            stages.insert(stages.end(), (*f)->stageCoeffs().begin(), (*f)->stageCoeffs().end());
    return TBlockFilter(stages);
}

// Ends the reader's chunked read however the computation is left.
class TChunkReadGuard {
public:
    explicit TChunkReadGuard(TWAVReader& reader) : reader_(reader) {}
    ~TChunkReadGuard() { reader_.teardownAfterChunks(); }
    TChunkReadGuard(const TChunkReadGuard&) = delete;
    TChunkReadGuard& operator=(const TChunkReadGuard&) = delete;

private:
    TWAVReader& reader_;
};

} // namespace

std::unique_ptr<TLevFile> TLevFile::createFromWavFilename(const std::string& filename, const TWAVMeta* meta,
                                                          TWAVReader& wr, const TLevFileOptions& options,
                                                          TWrappedBool& cancel, IProgress* progress,
                                                          IMessageBox& callerMessages)
{
    // Every problem told below is this recording's, and names it.
    TFileProblemMessages messages(callerMessages, filename);
    const auto started = std::chrono::steady_clock::now();
    if (!wr.readWAVInfo(filename, meta, messages))
        return nullptr;
    const double fs = wr.fs();
    if (!periodIsUsable(options.dt, fs)) {
        messages.showMessage("Problem with file: Averaging period out of range (at least one sample long)");
        return nullptr;
    }
    auto filters =
        makePreFilters(fs, options.highF, options.lowF, options.HPfilterOrder, options.LPfilterOrder, messages);
    if (!filters)
        return nullptr;

    const std::int64_t progressMax = std::max<std::int64_t>(wr.nSamples() / wr.chunkSize, 1);
    if (progress)
        progress->setMaximum(static_cast<double>(progressMax));

    std::vector<double> chunk;
    try {
        wr.setupForReadChunk(filename, chunk);
    } catch (const EFileError& e) {
        messages.showMessage(std::string("Problem with file: ") + e.what());
        return nullptr;
    }
    TChunkReadGuard readGuard(wr);
    TBlockFilter inputFilter = inputFilterChain(*filters);

    auto levFile = createFromWAVChunk(filename, wr, options);
    if (levFile->fftSetupStatus() != 0) {
        messages.showMessage("Problem with file: FFT set-up failed (status " +
                             std::to_string(levFile->fftSetupStatus()) + ")");
        return nullptr;
    }

    std::int64_t c = 0;
    while (wr.readChunk(chunk)) {
        if (c == 0)
            inputFilter.startFrom(chunk.empty() ? 0.0 : chunk[0]);
        inputFilter.filter(chunk, chunk);
        levFile->calcChunk(wr, chunk);
        if (cancel.isSet())
            break;
        ++c;
        if (progress && c % chunksPerProgressStep == 0) {
            progress->setPosition(static_cast<double>(c));
            const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now() - started);
            progress->setStepText(progressText(static_cast<double>(c) * 100.0 / static_cast<double>(progressMax),
                                               elapsed.count(), options.format));
            progress->processMessages();
        }
    }
    levFile->tearDownAfterChunks();
    if (wr.nonFiniteSamples() > 0)
        messages.showMessage("Problem with file: " + std::to_string(wr.nonFiniteSamples()) +
                             " samples were not numbers (NaN or infinite) and were taken as 0");
    if (levFile->failedTransforms() > 0)
        messages.showMessage("Problem with file: " + std::to_string(levFile->failedTransforms()) +
                             " FFT blocks failed; the band levels of their periods are missing");
    return levFile;
}

std::unique_ptr<TLevFile> TLevFile::createFromWAVChunk(const std::string& filename, const TWAVReader& wr,
                                                       const TLevFileOptions& options)
{
    const double dt = options.dt;
    const double fs = wr.fs();
    const std::int32_t N = TFFTParameter::FFTlength(wr.fs());
    const std::int32_t D = levelDecimateFactor(wr.fs());
    if (N == 0 || D == 0)
        throw std::invalid_argument("Sampling rate outside the FFT table.");
    if (!periodIsUsable(dt, fs))
        throw std::invalid_argument("Averaging period not finite or shorter than one sample.");

    auto lev = std::make_unique<TLevFile>();
    lev->hydrophoneID = wr.hydrophoneID();
    lev->bits = wr.bits();
    lev->audioFormat = wr.audioFormat();
    lev->startTime = wr.startTime();
    lev->channel = wr.activeChannel();
    lev->dt = dt;
    lev->WAVFilename = filename;
    lev->tempCalibration.init();

    lev->bands.init(options.medium);
    lev->bands.maxFreqBand(fs / 2);
    lev->bands.minFreqBand(lowestBandFrequency);
    lev->fftLength_ = N;
    lev->decimateFactor_ = D;

    // The periods the recording reaches into: up to the one holding its last
    // sample (3 s / 0.1 s is a hair above 30, so no quotient is rounded up).
    auto comp = std::make_unique<TComputation>();
    comp->fs = fs;
    comp->samplesPerPeriod = wholeSamplesPerPeriod(fs, dt);
    comp->periods = TPeriodGrid::fromMillis(0, dt);
    const auto numPeriods =
        static_cast<std::size_t>(wr.nSamples() > 0 ? comp->periodOfSample(wr.nSamples() - 1) + 1 : 1);
    lev->data.assign(numPeriods, TLeqLpk::withVal(nan));
    const auto numBands = static_cast<std::size_t>(lev->bands.bandsLength());
    if (options.calcSpectra) {
        lev->spectrum.resize(numBands);
        for (auto& row : lev->spectrum)
            row.assign(numPeriods, nan);
    }

    const auto n = static_cast<std::size_t>(N);
    comp->workspace.emplace(n);
    comp->downsampledFFTCalcBuffer = comp->workspace->decimatedBlock();
    comp->downsampler1 = std::make_unique<TStatefulDownsample>(fs, D, N);
    comp->thisDownsampled1.assign(n / static_cast<std::size_t>(D), 0.0);
    comp->accumulatedFFT.assign(numBands, 0.0);
    comp->accumulatedFFTDownsampled.assign(numBands, 0.0);
    const std::vector<double> window = TDSP::analysisWindow(N, TWindowType::Blackman);
    comp->window = comp->workspace->window();
    std::copy(window.begin(), window.end(), comp->window.begin());
    comp->windowReduction = TDSP::dBReductionDueToWindow(comp->window);
    comp->fftwData = comp->workspace->fftData();
    if (options.calcSpectra) {
        comp->fftSession = std::make_unique<TFFTSession>(N, TFFTSession::halfSpectrum);
        lev->fftSetupStatus_ = comp->fftSession->setupStatus();
    }

    auto map = TLevFileBandMap::build(lev->bands, fs, N, D, options.minNumFreqsInBand,
                                      comp->downsampler1->filter().def());
    comp->fftInds = std::move(map.fftInds);
    comp->downsampledfftInds = std::move(map.downsampledfftInds);
    comp->fftRuns = bandRuns(comp->fftInds);
    comp->downsampledfftRuns = bandRuns(comp->downsampledfftInds);
    lev->fftCrossoverInd_ = map.fftCrossoverInd;

    lev->computation_ = std::move(comp);
    lev->computation_->nextPeriodSample = lev->nextPeriodStart(0);
    return lev;
}

// Period p holds the samples whose time lies in p's span on the period grid,
// the times every view and look-up gives the periods.  When a period is a
// whole number of samples M that is s div M exactly.  Otherwise a sample's
// time is taken to its whole millisecond, the grid's resolution, so that a
// period starts at the first sample at or after its start on the grid; a
// quotient of times is never floored (0.3 / 0.1 is a hair below 3).
std::int64_t TLevFile::TComputation::periodOfSample(std::int64_t s) const
{
    if (samplesPerPeriod > 0)
        return s / samplesPerPeriod;
    return periods.periodAt(millisOfFrames(s, fs));
}

// The first sample from fromSample on whose period lies beyond the open one;
// none once every period of the series has been closed.  The estimate is
// corrected against periodOfSample, so boundaries fall exactly where a
// per-sample test would put them.
std::int64_t TLevFile::nextPeriodStart(std::int64_t fromSample) const
{
    const TComputation& c = *computation_;
    if (c.lastOutSamp >= static_cast<std::int64_t>(data.size()))
        return std::numeric_limits<std::int64_t>::max();
    const double estimate = std::ceil(static_cast<double>(c.lastOutSamp + 1) * dt * c.fs);
    std::int64_t s = std::max(fromSample, static_cast<std::int64_t>(estimate));
    while (s > fromSample && c.periodOfSample(s - 1) > c.lastOutSamp)
        --s;
    while (c.periodOfSample(s) <= c.lastOutSamp)
        ++s;
    return s;
}

void TLevFile::calcChunk(const TWAVReader& wr, std::span<const double> buffer)
{
    if (!computation_)
        throw std::logic_error("No level computation is under way.");
    TComputation& c = *computation_;
    if (!spectrum.empty() && buffer.size() == static_cast<std::size_t>(fftLength_))
        c.downsampler1->downsampleByN(buffer, c.thisDownsampled1);
    calcChunk(wr, buffer, c.thisDownsampled1);
}

void TLevFile::calcChunk(const TWAVReader& wr, std::span<const double> buffer, std::span<const double> decimated)
{
    (void)wr;  // the rate was taken from the reader when the computation was prepared
    if (!computation_)
        throw std::logic_error("No level computation is under way.");
    if (buffer.size() != static_cast<std::size_t>(fftLength_))
        throw std::invalid_argument("A chunk must hold one FFT length of samples.");
    if (decimated.size() != static_cast<std::size_t>(fftLength_ / decimateFactor_))
        throw std::invalid_argument("A chunk's decimated samples must be one FFT length div the factor.");
    TComputation& c = *computation_;

    std::size_t pos = 0;
    while (pos < buffer.size()) {
        if (c.inSample == c.nextPeriodSample) {
            closePeriod();
            c.nextPeriodSample = nextPeriodStart(c.inSample + 1);
        }
        const auto untilBoundary = static_cast<std::uint64_t>(c.nextPeriodSample - c.inSample);
        const std::size_t end = untilBoundary < buffer.size() - pos ? pos + untilBoundary : buffer.size();
        accumulateSegment(buffer.subspan(pos, end - pos), pos);
        pos = end;
    }

    if (spectrum.empty())
        return;
    // The chunk is the full-rate block, windowed while its energy was summed.
    transformBlock(false);

    const auto N = static_cast<std::size_t>(fftLength_);
    for (const double y : decimated) {
        const auto slot = static_cast<std::size_t>(c.downsampledIndex % fftLength_);
        c.downsampledFFTCalcBuffer[slot] = y;
        if (slot == N - 1) {
            processBlock(c.downsampledFFTCalcBuffer, true);
            std::fill(c.downsampledFFTCalcBuffer.begin(), c.downsampledFFTCalcBuffer.end(), 0.0);
        }
        ++c.downsampledIndex;
    }
}

// Samples that all fall into the open period, from position at of the
// chunk: energy and peak, and with spectra their windowed values for the
// chunk's transform.  A NaN sample makes the energy NaN and never becomes
// the peak.
void TLevFile::accumulateSegment(std::span<const double> samples, std::size_t at)
{
    TComputation& c = *computation_;
    if (spectrum.empty())
        detail::sampleKernels().energyAndPeak(samples.data(), samples.size(), c.accumulatedEnergy, c.peakLev);
    else
        detail::sampleKernels().energyPeakAndWindow(samples.data(), samples.size(), c.accumulatedEnergy, c.peakLev,
                                                    c.window.data() + at, c.fftwData.data() + at);
    c.count += static_cast<std::int64_t>(samples.size());
    c.inSample += static_cast<std::int64_t>(samples.size());
}

void TLevFile::closePeriod()
{
    TComputation& c = *computation_;
    const auto p = static_cast<std::size_t>(c.lastOutSamp);
    TLeqLpk& record = data[p];
    record.Leq = c.accumulatedEnergy != 0 ? 10.0 * std::log10(c.accumulatedEnergy / static_cast<double>(c.count))
                                          : nan;
    record.Lpk = c.peakLev != 0 ? 20.0 * std::log10(c.peakLev) : nan;

    if (!spectrum.empty()) {
        const double NN = static_cast<double>(fftLength_) * fftLength_;
        const double A = c.accumulatedFFTCount != 0 ? 1.0 / NN / c.accumulatedFFTCount : 0.0;
        for (std::size_t i = 0; i < spectrum.size(); ++i) {
            const double sum = c.accumulatedFFT[i];
            // Not above 0 covers NaN as well as no power.
            spectrum[i][p] = !(sum > 0) || c.accumulatedFFTCount == 0
                                 ? nan
                                 : 10.0 * std::log10(sum * A) - c.windowReduction;
            c.accumulatedFFT[i] = 0;
        }
        c.accumulatedFFTCount = 0;
        if (c.accumulatedFFTDownsampledCount > 0) {
            const double B = 1.0 / NN / c.accumulatedFFTDownsampledCount;
            const auto low = static_cast<std::size_t>(fftCrossoverInd_);
            for (auto j = static_cast<std::size_t>(c.prevFFTDownsampledOutputInd + 1); j <= p; ++j) {
                for (std::size_t i = 0; i < low; ++i) {
                    const double sum = c.accumulatedFFTDownsampled[i];
                    spectrum[i][j] = !(sum > 0) ? nan : 10.0 * std::log10(sum * B) - c.windowReduction;
                }
            }
            std::fill(c.accumulatedFFTDownsampled.begin(), c.accumulatedFFTDownsampled.end(), 0.0);
            c.accumulatedFFTDownsampledCount = 0;
            c.prevFFTDownsampledOutputInd = c.lastOutSamp;
        }
    }
    ++c.lastOutSamp;
    c.accumulatedEnergy = 0;
    c.count = 0;
    c.peakLev = 0;
}

void TLevFile::processBlock(std::span<const double> block, bool isDownsampled)
{
    TComputation& c = *computation_;
    detail::sampleKernels().multiply(block.data(), c.window.data(), c.fftwData.data(), block.size());
    transformBlock(isDownsampled);
}

void TLevFile::transformBlock(bool isDownsampled)
{
    TComputation& c = *computation_;
    // A failed transform leaves no spectrum; that block is left out.
    if (!c.fftSession || c.fftSession->forwardInPlace(c.fftwData) != 0) {
        ++failedTransforms_;
        return;
    }
    addBlockPower(c.fftwData.data(), isDownsampled);
}

void TLevFile::accumulateFFTLevels(double fs, std::span<const TsnvCplx64f> spect, bool isDownsampled)
{
    (void)fs;  // lines were mapped to bands when the computation was prepared
    if (!computation_)
        throw std::logic_error("No level computation is under way.");
    if (spect.size() < static_cast<std::size_t>(fftLength_ / 2))
        throw std::invalid_argument("A transformed block must hold the lines below half the FFT length.");
    addBlockPower(reinterpret_cast<const double*>(spect.data()), isDownsampled);
}

void TLevFile::addBlockPower(const double* bins, bool isDownsampled)
{
    TComputation& c = *computation_;
    const std::vector<TBandLineRun>& runs = isDownsampled ? c.downsampledfftRuns : c.fftRuns;
    std::vector<double>& sums = isDownsampled ? c.accumulatedFFTDownsampled : c.accumulatedFFT;
    for (const TBandLineRun& run : runs)
        sums[static_cast<std::size_t>(run.band)] += runPower(bins, run.first, run.end);
    if (isDownsampled)
        ++c.accumulatedFFTDownsampledCount;
    else
        ++c.accumulatedFFTCount;
}

void TLevFile::tearDownAfterChunks()
{
    if (!computation_)
        return;
    const auto closed = static_cast<std::size_t>(computation_->lastOutSamp);
    if (data.size() != closed) {
        data.resize(closed);
        for (auto& row : spectrum)
            row.resize(closed);
    }
    computation_.reset();
}

} // namespace snv
