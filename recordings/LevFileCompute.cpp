/*
 * Builds a level file from a WAV recording: one equivalent level (Leq) and one peak level (Lpk)
 * per averaging period, plus per-band levels when spectra are asked for. createFromWavFilename
 * checks the recording and options, makes the pre-filters, and gets the TLevFile and its
 * TComputation from createFromWAVChunk. It then primes the filters (and, with spectra, the
 * downsampler) on a mirrored lead-in and feeds the filtered chunks through calcChunk and
 * calcFinalChunk into feedSamples. feedSamples closes each period as its boundary passes and hands
 * the same samples to the full-rate and decimated band paths. tearDownAfterChunks closes the last
 * whole period, flushes the paths, turns band energies into levels and trims every row to the
 * whole periods. The calls must come in that order: primeWithLeadIn before any chunk,
 * calcFinalChunk at most once, then tearDownAfterChunks.
 */
#include "recordings/LevFile.h"

#include "core/Errors.h"
#include "core/FFTParameter.h"
#include "core/FormatSettings.h"
#include "core/Helper.h"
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
#include "recordings/LevFileOptions.h"
#include "recordings/WAVReader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace snv {

namespace {

// Pole coefficient of the DC-blocking stage that heads the input filter chain (see dcBlockerStage
// in inputFilterChain).
constexpr double dcBlockerCoefficient = 0.99998;
// Progress is reported only when the chunk count is a multiple of this, so the UI is not refreshed
// for every chunk.
constexpr std::int64_t chunksPerProgressStep = 40;
constexpr double lowestBandFrequency = 11.0;  // Hz: the first band is 12.5 Hz
// The analysis window of the band paths: Kaiser-Bessel-derived, whose squares
// at a hop of half its length sum to 1.
constexpr double bandWindowAlpha = 7.0;
// Length of the mirrored lead-in that primes the filters; primingSamples turns it into samples.
constexpr double primingSeconds = 2.0;
// data and spectrum rows are indexed per period, so a recording reaching more periods than this is
// refused before anything is allocated.
constexpr std::int64_t mostPeriods = std::numeric_limits<std::int32_t>::max();

// At least one sample long, and on the millisecond grid of the program's
// times unless a whole number of samples.
bool periodIsUsable(double dt, double fs)
{
    // dt * fs >= 1 asks for at least one sample per period, e.g. dt 0.0001 at 8000 Hz gives 0.8
    // and fails. NaN or infinite dt fails isfinite first. Periods under a millisecond pass only
    // when wholeSamplesPerPeriod reports a positive count.
    return std::isfinite(dt) && dt > 0 && dt * fs >= 1.0 &&
           (dt >= 0.001 || TSamplePeriods::wholeSamplesPerPeriod(fs, dt) > 0);
}

// "12.5% in 30 s" with the user's decimal separator.
std::string progressText(double percent, std::int64_t seconds, const TFormatSettings& format)
{
    char buffer[64];
    // One decimal in fixed notation. If to_chars fails (buffer too small), the number part is left
    // empty rather than holding garbage.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    const char separator = format.decimalSeparator;
    // to_chars always writes '.'; it is swapped for the user's separator, e.g. 12.5 becomes
    // "12,5".
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text + "% in " + std::to_string(seconds) + " s";
}

// The lines of the bands [firstBand, endBand) as runs of consecutive lines.
std::vector<TBandLineRun> bandRuns(const std::vector<std::int32_t>& inds, std::int32_t firstBand,
                                   std::int32_t endBand)
{
    std::vector<TBandLineRun> runs;
    for (std::size_t k = 0; k < inds.size(); ++k) {
        if (inds[k] < firstBand || inds[k] >= endBand)
            continue;
        if (!runs.empty() && runs.back().band == inds[k] && runs.back().end == k)
            ++runs.back().end;
        else
            runs.push_back({inds[k], k, k + 1});
    }
    return runs;
}

// The periods a recording of `samples` samples reaches into, up to the one
// holding its last sample.
std::int64_t periodsReached(const TSamplePeriods& periods, std::int64_t samples)
{
    // A recording of 0 samples still reaches one period. With 100-sample periods, 250 samples end
    // in period periodOf(249) = 2, so three periods.
    return samples > 0 ? periods.periodOf(samples - 1) + 1 : 1;
}

bool orderIsUsable(int order)
{
    // Only even Butterworth orders from 2 up to the DSP maximum are accepted; odd orders have no
    // pure biquad cascade here.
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
    // The high-pass corner must lie strictly between 0 Hz and fs/2. Any failure, including a
    // nullopt from biquadHPButter, shows the message and cancels the whole computation.
    if (!isFilterOff(highF)) {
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
    // A low-pass corner at or above fs/2 leaves the low-pass out without a message. A corner below
    // fs/2 with an unusable order or a corner of 0 or less is an error.
    if (!isFilterOff(lowF) && lowF < fs / 2) {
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
    // The DC blocker is always the first stage. Low-pass stages are appended before high-pass
    // stages, and the chain runs them in that order.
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
    // Runs on every exit once the guard exists, whether an early return or an exception, so the
    // reader's chunked read is always ended.
    ~TChunkReadGuard() { reader_.teardownAfterChunks(); }
    TChunkReadGuard(const TChunkReadGuard&) = delete;
    TChunkReadGuard& operator=(const TChunkReadGuard&) = delete;

private:
    TWAVReader& reader_;
};

// What the computation reads before it starts: the recording's first chunks,
// enough for the mirrored lead-in that primes the input filters.
struct THeldChunks {
    std::unique_ptr<double[]> storage;  // whole chunks, written by the reader
    std::span<double> samples;          // the chunks read
    std::size_t frames = 0;             // of the recording, at the start of samples
    bool ended = false;                 // the recording ends within them
};

THeldChunks readAhead(TWAVReader& wr, std::size_t chunkLength, std::size_t frames)
{
    THeldChunks held;
    // Rounds up to whole chunks because the reader always writes a full chunk. Example: 96001
    // frames in chunks of 4096 gives 24 chunks, 98304 doubles.
    const std::size_t chunks = (frames + chunkLength - 1) / chunkLength;
    held.storage = std::make_unique_for_overwrite<double[]>(chunks * chunkLength);
    std::size_t read = 0;
    // Reads until enough frames are held or the reader reports the end. On the end, only
    // lastChunkFrames of that chunk count. held.frames may exceed the request by up to a chunk.
    while (!held.ended && held.frames < frames) {
        held.ended = !wr.readChunk(std::span<double>(held.storage.get() + read * chunkLength, chunkLength));
        held.frames += held.ended ? wr.lastChunkFrames() : chunkLength;
        ++read;
    }
    // Covers every chunk read in full, so the last chunk's tail past held.frames may be unwritten;
    // callers bound their use by held.frames.
    held.samples = std::span<double>(held.storage.get(), read * chunkLength);
    return held;
}

double meanOf(std::span<const double> x)
{
    double sum = 0;
    for (double v : x)
        sum += v;
    // An empty span has mean 0, which primes the DC blocker at rest.
    return x.empty() ? 0.0 : sum / static_cast<double>(x.size());
}

std::string periodText(double dt) { return THelper::floatToStrPnt(dt) + " s"; }

// Told through the messages that name the recording.
std::string shorterThanAPeriodMessage(double dt)
{
    return "Problem with file: the recording is shorter than one averaging period (" + periodText(dt) +
           "); no level file was made.";
}

} // namespace

std::int64_t TLevFile::primingSamples(double fs)
{
    // Rounds up, e.g. 44100 Hz gives 88200 samples and 11025.3 Hz gives 22051.
    return static_cast<std::int64_t>(std::ceil(primingSeconds * fs));
}

std::unique_ptr<TLevFile> TLevFile::createFromWavFilename(const std::string& filename, const TWAVMeta* meta,
                                                          TWAVReader& wr, const TLevFileOptions& options,
                                                          TWrappedBool& cancel, IProgress* progress,
                                                          IMessageBox& callerMessages)
{
    // Every problem told below is this recording's, and names it.
    TFileProblemMessages messages(callerMessages, filename);
    // Start of the run; the progress text reports the seconds elapsed since here.
    const auto started = std::chrono::steady_clock::now();
    // readWAVInfo reports its own problems through messages, so a false return needs no further
    // text.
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
    const TSamplePeriods periods(fs, options.dt);
    // A recording with no whole period cannot give a single level, so it is refused before any
    // reading.
    if (periods.wholePeriodsIn(wr.nSamples()) == 0) {
        messages.showMessage(shorterThanAPeriodMessage(options.dt));
        return nullptr;
    }
    if (periodsReached(periods, wr.nSamples()) > mostPeriods) {
        messages.showMessage("Problem with file: the recording would give " +
                             std::to_string(periodsReached(periods, wr.nSamples())) + " periods of " +
                             periodText(options.dt) + ", more than a level file holds (" +
                             std::to_string(mostPeriods) + "); choose a longer averaging period.");
        return nullptr;
    }

    // Kept at least 1 because the progress percent divides by it.
    const std::int64_t progressMax = std::max<std::int64_t>(wr.nSamples() / wr.chunkSize, 1);
    if (progress)
        progress->setMaximum(static_cast<double>(progressMax));

    std::vector<double> chunk;
    try {
        // After set-up, chunk.size() is taken as the chunk length N below. calcChunk accepts only
        // a full chunk of one FFT length, so the reader's chunk must match it.
        wr.setupForReadChunk(filename, chunk);
    } catch (const EFileError& e) {
        messages.showMessage(std::string("Problem with file: ") + e.what());
        return nullptr;
    }
    // Made only after set-up succeeded, so teardownAfterChunks is never called on a reader that
    // was not set up.
    TChunkReadGuard readGuard(wr);
    TBlockFilter inputFilter = inputFilterChain(*filters);

    // Throws std::invalid_argument for a sampling rate outside the FFT table. A non-zero FFT
    // set-up status ends the computation before any sample is fed.
    auto levFile = createFromWAVChunk(filename, wr, options);
    if (levFile->fftSetupStatus() != 0) {
        messages.showMessage("Problem with file: FFT set-up failed (status " +
                             std::to_string(levFile->fftSetupStatus()) + ")");
        return nullptr;
    }

    // The filters run first over the recording's first samples mirrored,
    // the last of them first, so they meet its first sample in the state
    // the signal itself would have left them in.  The DC blocker starts as
    // if the mean of those samples had always been its input.
    const std::size_t N = chunk.size();
    // One more than the lead-in: sample 0 is the mirror point and is not repeated in the lead-in,
    // since feed processes it.
    THeldChunks held = readAhead(wr, N, static_cast<std::size_t>(primingSamples(fs)) + 1);
    // A short recording shortens the lead-in, e.g. 1000 frames against 96000 priming samples gives
    // a lead-in of 999.
    const std::size_t leadIn = std::min(static_cast<std::size_t>(primingSamples(fs)),
                                        held.frames > 0 ? held.frames - 1 : 0);
    // The mean over samples 0..leadIn, so the DC blocker starts as if that level had always been
    // its input.
    inputFilter.prepare(meanOf(held.samples.first(std::min(leadIn + 1, held.frames))));
    // Reversed pieces of at most N samples. With leadIn 5 and N 4, the first piece holds samples
    // 5,4,3,2 and the second holds 1.
    for (std::size_t done = 0; done < leadIn;) {
        const std::size_t n = std::min(N, leadIn - done);
        for (std::size_t i = 0; i < n; ++i)
            chunk[i] = held.samples[leadIn - done - i];
        const std::span<double> piece(chunk.data(), n);
        inputFilter.process(piece, piece);
        // Only the downsampler's state is advanced; no level or period is touched by the lead-in.
        levFile->primeWithLeadIn(piece);
        done += n;
    }

    std::int64_t c = 0;
    bool more = true;
    // Filters and feeds one chunk (frames < N: the final one); false when
    // the computation stops.
    auto feed = [&](std::span<const double> raw, std::size_t frames) {
        // The filter reads the raw frames and writes them into chunk, which then goes to the level
        // computation.
        inputFilter.process(raw.first(frames), std::span<double>(chunk).first(frames));
        if (frames == N)
            levFile->calcChunk(wr, chunk);
        else
            levFile->calcFinalChunk(wr, std::span<const double>(chunk).first(frames));
        // Cancellation is checked after each chunk, so the chunk already fed still counts in the
        // file.
        if (cancel.isSet())
            return false;
        ++c;
        if (progress && c % chunksPerProgressStep == 0) {
            progress->setPosition(static_cast<double>(c));
            const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now() - started);
            progress->setStepText(progressText(static_cast<double>(c) * 100.0 / static_cast<double>(progressMax),
                                               elapsed.count(), options.format));
            progress->processMessages();
        }
        // A short chunk is the final one, and returning false stops both feeding loops.
        return frames == N;
    };
    for (std::size_t at = 0; more && at < held.samples.size(); at += N) {
        const std::span<const double> raw = held.samples.subspan(at, N);
        // The frames of each held chunk are held.frames - at, clipped to 0..N. Example:
        // held.frames 98000, N 4096, at 94208 gives 3792, the final chunk. A chunk starting past
        // the end is fed as a final chunk of 0 frames.
        more = feed(raw, std::min(N, held.frames - std::min(held.frames, at)));
    }
    // If the recording already ended within the held chunks, the reader is not asked again.
    more = more && !held.ended;
    // Frees the read-ahead storage before the rest of the recording is read.
    held = {};
    std::vector<double> raw(N);
    while (more) {
        const bool whole = wr.readChunk(raw);
        // A false readChunk marks the final, possibly short, chunk, and feed then ends the loop.
        more = feed(raw, whole ? N : wr.lastChunkFrames());
    }
    // Called here, not left to the guard, because it closes the last period, trims the rows and
    // sets failedTransforms_, which are read just below.
    levFile->tearDownAfterChunks();
    if (wr.nonFiniteSamples() > 0)
        messages.showMessage("Problem with file: " + std::to_string(wr.nonFiniteSamples()) +
                             " samples were not numbers (NaN or infinite) and were taken as 0");
    if (levFile->failedTransforms() > 0)
        messages.showMessage("Problem with file: " + std::to_string(levFile->failedTransforms()) +
                             " FFT blocks failed; the band levels of their periods are missing");
    // Rows are trimmed to whole periods, so this catches a recording that held fewer samples than
    // its header promised. A cancelled run returns whatever was computed.
    if (levFile->data.empty() && !cancel.isSet()) {
        messages.showMessage(shorterThanAPeriodMessage(options.dt));
        return nullptr;
    }
    return levFile;
}

std::unique_ptr<TLevFile> TLevFile::createFromWAVChunk(const std::string& filename, const TWAVReader& wr,
                                                       const TLevFileOptions& options)
{
    const double dt = options.dt;
    const double fs = wr.fs();
    // N and D come from tables keyed by the sampling rate; 0 from either means the rate is not
    // covered.
    const std::int32_t N = TFFTParameter::FFTlength(wr.fs());
    const std::int32_t D = levelDecimateFactor(wr.fs());
    if (N == 0 || D == 0)
        throw std::invalid_argument("Sampling rate outside the FFT table.");
    if (!periodIsUsable(dt, fs))
        throw std::invalid_argument("Averaging period not finite or shorter than one sample.");
    const TSamplePeriods periods(fs, dt);
    const std::int64_t numPeriods = periodsReached(periods, wr.nSamples());
    if (numPeriods > mostPeriods)
        throw std::invalid_argument("More periods than a level file holds.");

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
    // Bands are limited to those between lowestBandFrequency and the Nyquist frequency.
    lev->bands.maxFreqBand(fs / 2);
    lev->bands.minFreqBand(lowestBandFrequency);
    lev->fftLength_ = N;
    lev->decimateFactor_ = D;

    auto comp = std::make_unique<TComputation>();
    comp->fs = fs;
    comp->periods = periods;
    // Sized for the periods the recording reaches into; trimmed to its whole
    // periods at the end.  With spectra, the rows gather band energies from 0.
    lev->data.assign(static_cast<std::size_t>(numPeriods), TLeqLpk::withVal(nan));
    const auto numBands = static_cast<std::size_t>(lev->bands.bandsLength());
    if (options.calcSpectra) {
        lev->spectrum.resize(numBands);
        for (auto& row : lev->spectrum)
            row.assign(static_cast<std::size_t>(numPeriods), 0.0);
    }

    const auto n = static_cast<std::size_t>(N);
    comp->downsampler1 = std::make_unique<TStatefulDownsample>(fs, D, N);
    // Receives N / D decimated samples per full chunk, e.g. 2048 for N 8192 and D 4.
    comp->thisDownsampled1.assign(n / static_cast<std::size_t>(D), 0.0);
    // Maps each FFT line of the full-rate and of the decimated spectrum to a band, using the
    // downsampler's filter definition. The crossover index splits the bands between the two paths.
    auto map = TLevFileBandMap::build(lev->bands, fs, N, D, options.minNumFreqsInBand,
                                      comp->downsampler1->filter().def());
    lev->fftCrossoverInd_ = map.fftCrossoverInd;
    if (options.calcSpectra) {
        comp->workspace.emplace(n);
        const std::vector<double> window = TDSP::kaiserBesselDerivedWindow(N, bandWindowAlpha);
        // Both paths analyse with this one window held in the workspace.
        std::copy(window.begin(), window.end(), comp->workspace->window().begin());
        comp->fftSession = std::make_unique<TFFTSession>(N, TFFTSession::halfSpectrum);
        // Saved for fftSetupStatus; the caller checks it before feeding any chunk.
        lev->fftSetupStatus_ = comp->fftSession->setupStatus();
        comp->transform.session = comp->fftSession.get();
        comp->transform.input = comp->workspace->blockInput();
        // Both paths transform through these workspace buffers and this one session;
        // transform.failed counts failed blocks across both.
        comp->transform.data = comp->workspace->fftData();
        const std::int32_t crossover = map.fftCrossoverInd;
        const auto bandCount = static_cast<std::int32_t>(numBands);
        // The full-rate path (factor 1) takes bands from the crossover up. The decimated path
        // (factor D) takes bands below it, each summing into spectrum through its runs of lines.
        comp->fullRate.emplace(comp->workspace->window(), 1, bandRuns(map.fftInds, crossover, bandCount),
                               comp->workspace->fullRateRing());
        comp->decimated.emplace(comp->workspace->window(), D, bandRuns(map.downsampledfftInds, 0, crossover),
                                comp->workspace->decimatedRing());
    }

    lev->computation_ = std::move(comp);
    // Needs computation_ set first, since nextPeriodStart reads it. The result is the sample at
    // which period 0 closes.
    lev->computation_->nextPeriodSample = lev->nextPeriodStart();
    return lev;
}

// The first sample of the period after the open one; none once every period
// of the series has been closed.
std::int64_t TLevFile::nextPeriodStart() const
{
    const TComputation& c = *computation_;
    // Once every row has been closed, the boundary is put out of reach so feedSamples never closes
    // past the last row.
    if (c.lastOutSamp >= static_cast<std::int64_t>(data.size()))
        return std::numeric_limits<std::int64_t>::max();
    return c.periods.firstSample(c.lastOutSamp + 1);
}

void TLevFile::primeWithLeadIn(std::span<const double> filtered)
{
    // inSample stays 0 until the first chunk, so a lead-in after any chunk is refused.
    if (!computation_ || computation_->inSample != 0)
        throw std::logic_error("The lead-in comes before the first chunk.");
    TComputation& c = *computation_;
    // Without spectra nothing downstream has state to prime.
    if (spectrum.empty())
        return;
    const auto N = static_cast<std::size_t>(fftLength_);
    const auto D = static_cast<std::size_t>(decimateFactor_);
    // Pieces of at most N samples fit thisDownsampled1. Its output only warms up the downsampler
    // and is overwritten by the first chunk.
    for (std::size_t at = 0; at < filtered.size(); at += N) {
        const std::span<const double> piece = filtered.subspan(at, std::min(N, filtered.size() - at));
        c.downsampler1->downsampleByN(piece, std::span<double>(c.thisDownsampled1).first(piece.size() / D));
    }
}

void TLevFile::calcChunk(const TWAVReader& wr, std::span<const double> buffer)
{
    if (!computation_)
        throw std::logic_error("No level computation is under way.");
    TComputation& c = *computation_;
    // Decimation runs only with spectra and only for a full chunk; otherwise the stale decimated
    // buffer still passes the overload's size check and is not used.
    if (!spectrum.empty() && buffer.size() == static_cast<std::size_t>(fftLength_))
        c.downsampler1->downsampleByN(buffer, c.thisDownsampled1);
    calcChunk(wr, buffer, c.thisDownsampled1);
}

void TLevFile::calcChunk(const TWAVReader& wr, std::span<const double> buffer, std::span<const double> decimated)
{
    (void)wr;  // the rate was taken from the reader when the computation was prepared
    if (!computation_ || computation_->ended)
        throw std::logic_error("No level computation is under way.");
    if (buffer.size() != static_cast<std::size_t>(fftLength_))
        throw std::invalid_argument("A chunk must hold one FFT length of samples.");
    // A full chunk must decimate to exactly N / D samples, matching thisDownsampled1.
    if (decimated.size() != static_cast<std::size_t>(fftLength_ / decimateFactor_))
        throw std::invalid_argument("A chunk's decimated samples must be one FFT length div the factor.");
    feedSamples(buffer, decimated);
}

void TLevFile::calcFinalChunk(const TWAVReader& wr, std::span<const double> samples)
{
    if (!computation_)
        throw std::logic_error("No level computation is under way.");
    TComputation& c = *computation_;
    const auto D = static_cast<std::size_t>(decimateFactor_);
    const std::span<double> decimated =
        std::span<double>(c.thisDownsampled1).first(std::min(c.thisDownsampled1.size(), (samples.size() + D - 1) / D));
    if (!spectrum.empty() && samples.size() < static_cast<std::size_t>(fftLength_))
        c.downsampler1->downsampleByN(samples, decimated);
    calcFinalChunk(wr, samples, decimated);
}

void TLevFile::calcFinalChunk(const TWAVReader& wr, std::span<const double> samples,
                              std::span<const double> decimated)
{
    (void)wr;
    if (!computation_ || computation_->ended)
        throw std::logic_error("No level computation is under way.");
    if (samples.size() >= static_cast<std::size_t>(fftLength_))
        throw std::invalid_argument("A final chunk holds fewer samples than one FFT length.");
    const auto D = static_cast<std::size_t>(decimateFactor_);
    // Decimated samples beyond ceil(samples / D) are dropped, so a longer buffer is accepted.
    const std::size_t kept = (samples.size() + D - 1) / D;
    if (decimated.size() < kept)
        throw std::invalid_argument("A final chunk's decimated samples start at its first and reach its last.");
    feedSamples(samples, decimated.first(kept));
    // Set after feeding, so any later chunk call throws.
    computation_->ended = true;
}

void TLevFile::feedSamples(std::span<const double> samples, std::span<const double> decimated)
{
    TComputation& c = *computation_;
    std::size_t pos = 0;
    while (pos < samples.size()) {
        // A period is closed when the first sample of the next one arrives, so the recording's
        // last period is left open for tearDownAfterChunks.
        if (c.inSample == c.nextPeriodSample) {
            closePeriod();
            c.nextPeriodSample = nextPeriodStart();
        }
        // Cast to unsigned so the out-of-reach boundary (int64 max) takes the whole rest of the
        // chunk. Example: boundary 1000, inSample 900 and a 4096-sample chunk give a 100-sample
        // segment, then a close.
        const auto untilBoundary = static_cast<std::uint64_t>(c.nextPeriodSample - c.inSample);
        const std::size_t end = untilBoundary < samples.size() - pos ? pos + untilBoundary : samples.size();
        accumulateSegment(samples.subspan(pos, end - pos));
        pos = end;
    }
    if (spectrum.empty())
        return;
    // The band paths see the whole chunk after the time-domain levels have been updated.
    c.fullRate->process(samples, c.transform, c.periods, spectrum);
    c.decimated->process(decimated, c.transform, c.periods, spectrum);
    const std::int64_t settled = std::min(c.fullRate->settledBefore(), c.decimated->settledBefore());
    // Only periods that both paths have finished and that are already closed are settled, so no
    // cell is converted while a block can still add energy to it.
    settleBands(std::min(c.lastOutSamp, c.periods.wholePeriodsIn(settled)));
}

// Samples that all fall into the open period: energy and peak.  A NaN
// sample makes the energy NaN and never becomes the peak.
void TLevFile::accumulateSegment(std::span<const double> samples)
{
    TComputation& c = *computation_;
    // Adds the squares to accumulatedEnergy and raises peakLev to the largest magnitude.
    detail::sampleKernels().energyAndPeak(samples.data(), samples.size(), c.accumulatedEnergy, c.peakLev);
    c.count += static_cast<std::int64_t>(samples.size());
    c.inSample += static_cast<std::int64_t>(samples.size());
}

void TLevFile::closePeriod()
{
    TComputation& c = *computation_;
    TLeqLpk& record = data[static_cast<std::size_t>(c.lastOutSamp)];
    // Mean square in dB relative to a sample value of 1: energy 0.04 over 4 samples gives
    // 10·log10(0.01) = -20 dB. Zero energy (silence) is stored as NaN.
    record.Leq = c.accumulatedEnergy != 0 ? 10.0 * std::log10(c.accumulatedEnergy / static_cast<double>(c.count))
                                          : nan;
    // A peak of 0.5 gives 20·log10(0.5) ≈ -6.02 dB; a zero peak is NaN.
    record.Lpk = c.peakLev != 0 ? 20.0 * std::log10(c.peakLev) : nan;
    // Resets the accumulators for the next period, which is now the open one.
    ++c.lastOutSamp;
    c.accumulatedEnergy = 0;
    c.count = 0;
    c.peakLev = 0;
}

// A band's level is its mean power over the period, from the energy the
// blocks gave it; no power (or a NaN energy) is a missing level.
void TLevFile::settleBands(std::int64_t periods)
{
    TComputation& c = *computation_;
    const auto crossover = static_cast<std::size_t>(fftCrossoverInd_);
    // Each path's energy for a signal of unit power; scaled by the period's samples, an energy
    // equal to it reads as 0 dB.
    const double lowUnit = c.decimated->energyOfUnitPower();
    const double highUnit = c.fullRate->energyOfUnitPower();
    // Starts at settledPeriods because conversion happens in place; converting a cell twice would
    // take the log of a level.
    for (std::int64_t p = c.settledPeriods; p < periods; ++p) {
        const auto samples = static_cast<double>(c.periods.samplesOf(p));
        const auto j = static_cast<std::size_t>(p);
        for (std::size_t i = 0; i < spectrum.size(); ++i) {
            const double energy = spectrum[i][j];
            const double unit = (i < crossover ? lowUnit : highUnit) * samples;
            spectrum[i][j] = energy > 0 ? 10.0 * std::log10(energy / unit) : nan;
        }
    }
    // max keeps the count from moving back when called with fewer periods.
    c.settledPeriods = std::max(c.settledPeriods, periods);
}

void TLevFile::tearDownAfterChunks()
{
    if (!computation_)
        return;
    TComputation& c = *computation_;
    // Capped by the rows so a computation that reached more samples than expected still indexes
    // within data.
    const std::int64_t whole = std::min(c.periods.wholePeriodsIn(c.inSample), static_cast<std::int64_t>(data.size()));
    // The last whole period closes with the recording's last sample.
    if (c.lastOutSamp < whole)
        closePeriod();
    if (!spectrum.empty()) {
        // Flushes the blocks still held by each path up to the last sample fed, before the
        // remaining whole periods are settled.
        c.fullRate->finish(c.inSample, c.transform, c.periods, spectrum);
        c.decimated->finish(c.inSample, c.transform, c.periods, spectrum);
        settleBands(whole);
        failedTransforms_ = c.transform.failed;
    }
    const auto kept = static_cast<std::size_t>(whole);
    // Drops the trailing partial period from the levels and every band row alike.
    data.resize(kept);
    for (auto& row : spectrum)
        row.resize(kept);
    // Releases the working set; any later chunk call throws logic_error.
    computation_.reset();
}

} // namespace snv
