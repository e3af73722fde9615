#include "core/DateTime.h"
#include "core/EventLog.h"
#include "recordings/MyAudio.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace snv;

namespace {

// One null output device: a stream opens on it and runs faster than real time.
const char* const nullDeviceConfig = "pcm.!default {\n  type null\n}\n";
// A default PCM on a card that cannot exist; hardware cards are unusable too,
// since the standard configuration that defines them is not read.
const char* const noDeviceConfig = "pcm.!default {\n  type hw\n  card 99\n}\n";

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// PortAudio reads the ALSA configuration each time it is initialised from
// scratch, so every player a test constructs (one at a time) sees the
// configuration of its fixture.  A JACK server that happens to run on the
// machine is kept out.
class AudioDevices {
public:
    explicit AudioDevices(const char* alsaConfig)
        : configFile_(writeConfig(dir_, alsaConfig)),
          alsa_("ALSA_CONFIG_PATH", configFile_),
          jackServer_("JACK_DEFAULT_SERVER", "sonivel-test-no-such-server"),
          jackStart_("JACK_NO_START_SERVER", "1")
    {
    }

private:
    static std::string writeConfig(const test::TempDir& dir, const char* text)
    {
        const std::string file = dir.file("asound.conf");
        test::writeBytes(file, text);
        return file;
    }

    test::TempDir dir_;
    std::string configFile_;
    ScopedEnv alsa_;
    ScopedEnv jackServer_;
    ScopedEnv jackStart_;
};

// Whether a stamped log line carries this text.
bool hasLineEndingWith(const std::string& line, const std::string& text)
{
    const std::string tail = " " + text;
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

std::size_t countLines(const TEventLog& log, const std::string& text)
{
    std::size_t n = 0;
    for (const std::string& line : log.lines()) {
        n += hasLineEndingWith(line, text) ? 1 : 0;
    }
    return n;
}

// Whether the log holds these texts in this order (other lines between them).
::testing::AssertionResult logsInOrder(const TEventLog& log, const std::vector<std::string>& texts)
{
    const std::vector<std::string> lines = log.lines();
    std::size_t at = 0;
    for (const std::string& text : texts) {
        while (at < lines.size() && !hasLineEndingWith(lines[at], text)) {
            ++at;
        }
        if (at == lines.size()) {
            std::string all;
            for (const std::string& line : lines) {
                all += "\n  " + line;
            }
            return ::testing::AssertionFailure() << "\"" << text << "\" missing or out of order in:" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

std::vector<float> sine(std::size_t n, double cyclesPerSample = 0.01)
{
    std::vector<float> s(n);
    for (std::size_t k = 0; k < n; ++k) {
        s[k] = static_cast<float>(0.3 * std::sin(2 * M_PI * cyclesPerSample * static_cast<double>(k)));
    }
    return s;
}

// Collects what the player reports.  The callbacks only record and notify,
// as an owner's callbacks only queue.
struct Reports {
    struct Progress {
        std::int64_t pos;
        std::int64_t nSamples;
        TDateTime startTime;
        TDateTime head;
        double level;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Progress> progress;
    int finished = 0;
    int finishedWhilePlaying = 0;
    int finishedOnOwnerThread = 0;
    std::thread::id ownerThread = std::this_thread::get_id();
    // A callback that comes after stop returned.
    std::atomic<bool> stopped{false};
    std::atomic<int> lateCallbacks{0};

    void attach(TMyAudio& player)
    {
        player.onStreamProgress = [this](TMyAudio&, std::int64_t pos, std::int64_t n, TDateTime start,
                                         TDateTime head, double level) {
            if (stopped.load()) {
                ++lateCallbacks;
            }
            std::lock_guard lock(mutex);
            progress.push_back({pos, n, start, head, level});
            changed.notify_all();
        };
        player.onFinished = [this](TMyAudio& sender) {
            if (stopped.load()) {
                ++lateCallbacks;
            }
            std::lock_guard lock(mutex);
            ++finished;
            finishedWhilePlaying += sender.isPlaying() ? 1 : 0;
            finishedOnOwnerThread += std::this_thread::get_id() == ownerThread ? 1 : 0;
            changed.notify_all();
        };
    }

    // Waits for a condition on the reports; a bound only against hanging.
    template <typename Pred>
    bool waitFor(Pred pred)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return pred(); });
    }
};

class NoDefaultDevice : public TMyAudio {
public:
    using TMyAudio::TMyAudio;

protected:
    int outputDevice() const override { return paNoDevice; }
};

} // namespace

TEST(MyAudio, InitialisesQuietlyAndStartsIdle)
{
    AudioDevices devices(nullDeviceConfig);
    TEventLog log;
    ::testing::internal::CaptureStderr();
    std::optional<TMyAudio> player;
    player.emplace(log);
    const std::string noise = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(noise, "");
    EXPECT_TRUE(player->isValid());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->fs, -1);
    EXPECT_EQ(player->hydrophoneId, "");
    EXPECT_TRUE(player->samples.empty());
    EXPECT_FALSE(player->looping);
    EXPECT_EQ(player->fadeLength, 4000);
    EXPECT_TRUE(logsInOrder(log, {"Created audio object: success"}));
}

TEST(MyAudio, NothingPlayableFailsWithoutAnErrorText)
{
    AudioDevices devices(nullDeviceConfig);
    TEventLog log;
    TMyAudio player(log);

    struct Case {
        const char* name;
        std::vector<float> samples;
        double fs;
    };
    const Case cases[] = {
        {"no samples", {}, 48000},
        {"all zero", std::vector<float>(100, 0.0f), 48000},
        {"rate not set", {0.5f, 0.25f}, -1},
        {"rate zero", {0.5f, 0.25f}, 0},
    };
    for (const Case& c : cases) {
        player.samples = c.samples;
        player.fs = c.fs;
        std::string errorMsg = "left over";
        EXPECT_FALSE(player.start(errorMsg)) << c.name;
        EXPECT_EQ(errorMsg, "") << c.name;
        EXPECT_FALSE(player.isPlaying()) << c.name;
        EXPECT_TRUE(logsInOrder(log, {"Start audio (" + std::to_string(c.samples.size()) + " samples)",
                                      "Cannot start audio stream"}))
            << c.name;
    }
    EXPECT_EQ(countLines(log, "Cannot start audio stream"), 4u);
}

TEST(MyAudio, NoOutputDeviceFailsWithTheLibrarysErrorText)
{
    AudioDevices devices(nullDeviceConfig);
    TEventLog log;
    NoDefaultDevice player(log);
    ASSERT_TRUE(player.isValid());
    player.samples = sine(1000);
    player.fs = 48000;

    std::string errorMsg;
    EXPECT_FALSE(player.start(errorMsg));
    EXPECT_EQ(errorMsg, "Invalid device (Code:-9996)");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(logsInOrder(log, {"Start audio (1000 samples)", "Cannot open stream: Invalid device (Code:-9996)"}));

    // Nothing is left half open: stop, another start and destruction go on as usual.
    player.stop();
    EXPECT_FALSE(player.start(errorMsg));
    EXPECT_EQ(errorMsg, "Invalid device (Code:-9996)");
    EXPECT_EQ(countLines(log, "Closing audio stream"), 0u);
}

TEST(MyAudio, MachineWithoutSoundCardCannotStartPlayback)
{
    AudioDevices devices(noDeviceConfig);
    TEventLog log;
    ::testing::internal::CaptureStderr();
    std::optional<TMyAudio> player;
    player.emplace(log);
    const std::string noise = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(noise, "");
    ASSERT_TRUE(player->isValid());
    if (Pa_GetDefaultOutputDevice() != paNoDevice) {
        GTEST_SKIP() << "an output device outside ALSA (OSS) is present";
    }
    player->samples = sine(1000);
    player->fs = 48000;
    std::string errorMsg;
    EXPECT_FALSE(player->start(errorMsg));
    EXPECT_EQ(errorMsg, "Invalid device (Code:-9996)");
    EXPECT_FALSE(player->isPlaying());
    player->stop();
}

TEST(MyAudio, ErrorTextCarriesTheLibrarysTextAndCode)
{
    EXPECT_EQ(audioErrorText(-9996), "Invalid device (Code:-9996)");
    EXPECT_EQ(audioErrorText(paNoError), "Success (Code:0)");
}

TEST(MyAudio, PlaysToTheEndThenClosesAndReportsFinished)
{
    AudioDevices devices(nullDeviceConfig);
    TEventLog log;
    TMyAudio player(log);
    ASSERT_TRUE(player.isValid());
    Reports reports;
    reports.attach(player);

    TDateTimeParts parts;
    parts.year = 2022;
    parts.month = 3;
    parts.day = 1;
    parts.hour = 12;
    player.startTime = encodeDateTime(parts);
    player.samples = sine(5000);
    player.fs = 2000;
    player.hydrophoneId = "H1";

    std::string errorMsg;
    ASSERT_TRUE(player.start(errorMsg)) << errorMsg;
    EXPECT_EQ(errorMsg, "");
    ASSERT_TRUE(reports.waitFor([&] { return reports.finished > 0; }));
    EXPECT_FALSE(player.isPlaying());

    std::lock_guard lock(reports.mutex);
    EXPECT_EQ(reports.finished, 1);
    EXPECT_EQ(reports.finishedWhilePlaying, 0);
    EXPECT_EQ(reports.finishedOnOwnerThread, 0);
    ASSERT_FALSE(reports.progress.empty());
    std::int64_t previous = 0;
    for (const Reports::Progress& p : reports.progress) {
        EXPECT_GE(p.pos, previous);
        previous = p.pos;
        EXPECT_EQ(p.nSamples, 5000);
        EXPECT_EQ(p.startTime, player.startTime);
        // pos / 2000 Hz in whole seconds, halves to even (2500 -> 1 s, 5000 -> 2 s).
        const auto seconds = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(p.pos) / 2000));
        EXPECT_EQ(dateTimeToMillis(p.head) - dateTimeToMillis(player.startTime), seconds * 1000);
        EXPECT_FALSE(std::isnan(p.level));
    }
    EXPECT_EQ(reports.progress.back().pos, 5000);
    EXPECT_TRUE(logsInOrder(log, {"Created audio object: success", "Start audio (5000 samples)",
                                  "Processing audio stream", "Audio stream finished", "Stop audio",
                                  "Closing audio stream"}));
    EXPECT_EQ(countLines(log, "Processing audio stream"), 1u);
}

TEST(MyAudio, LoopsUntilStoppedAndStopCallsNothingBack)
{
    AudioDevices devices(nullDeviceConfig);
    TEventLog log;
    TMyAudio player(log);
    ASSERT_TRUE(player.isValid());
    Reports reports;
    reports.attach(player);
    player.samples = sine(1000);
    player.fs = 48000;
    player.looping = true;

    std::string errorMsg;
    ASSERT_TRUE(player.start(errorMsg)) << errorMsg;
    // Stop after three passes through the samples, counted by the position going back.
    const auto wraps = [&] {
        int n = 0;
        for (std::size_t i = 1; i < reports.progress.size(); ++i) {
            n += reports.progress[i].pos < reports.progress[i - 1].pos ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(reports.waitFor([&] { return wraps() >= 3; }));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    reports.stopped = true;
    EXPECT_FALSE(player.isPlaying());
    player.stop();
    player.looping = false;

    {
        std::lock_guard lock(reports.mutex);
        EXPECT_EQ(reports.finished, 0);
        for (const Reports::Progress& p : reports.progress) {
            EXPECT_GE(p.pos, 1);
            EXPECT_LE(p.pos, 1000);
        }
    }
    EXPECT_TRUE(logsInOrder(log, {"Start audio (1000 samples)", "Processing audio stream", "Stop audio",
                                  "Closing audio stream", "Stop audio"}));
    EXPECT_EQ(countLines(log, "Closing audio stream"), 1u);
    EXPECT_EQ(countLines(log, "Audio stream finished"), 0u);

    EXPECT_EQ(reports.lateCallbacks, 0);

    // The same player plays again after a stop.
    reports.stopped = false;
    ASSERT_TRUE(player.start(errorMsg)) << errorMsg;
    ASSERT_TRUE(reports.waitFor([&] { return reports.finished == 1; }));
}

// Starts and stops at every moment of a stream's life: before its first
// buffer, while it runs, while it ends by itself and after it has ended.
TEST(MyAudio, StartAndStopRacingTheEndOfTheStream)
{
    AudioDevices devices(nullDeviceConfig);
    TEventLog log;
    TMyAudio player(log);
    ASSERT_TRUE(player.isValid());
    Reports reports;
    reports.attach(player);
    player.samples = sine(64);
    player.fs = 48000;

    int starts = 0;
    for (int i = 0; i < 300; ++i) {
        player.looping = i % 5 == 0;
        reports.stopped = false;
        std::string errorMsg;
        ASSERT_TRUE(player.start(errorMsg)) << "round " << i << ": " << errorMsg;
        ++starts;
        for (int spin = 0; spin < i % 13; ++spin) {
            std::this_thread::yield();
        }
        if (i % 4 == 3) {
            continue; // start again over whatever is left of this stream
        }
        player.stop();
        reports.stopped = true;
        EXPECT_FALSE(player.isPlaying());
        if (i % 2 == 0) {
            player.stop();
        }
    }
    player.stop();
    reports.stopped = true;

    std::lock_guard lock(reports.mutex);
    EXPECT_LE(reports.finished, starts);
    EXPECT_EQ(reports.finishedWhilePlaying, 0);
    EXPECT_EQ(reports.finishedOnOwnerThread, 0);
    EXPECT_EQ(reports.lateCallbacks, 0);
    EXPECT_EQ(countLines(log, "Cannot open stream: "), 0u);
}

TEST(MyAudio, DestroyedWhilePlaying)
{
    AudioDevices devices(nullDeviceConfig);
    for (int i = 0; i < 20; ++i) {
        TEventLog log;
        Reports reports;
        {
            TMyAudio player(log);
            ASSERT_TRUE(player.isValid());
            reports.attach(player);
            player.samples = sine(i % 2 == 0 ? 64 : 100000);
            player.fs = 48000;
            player.looping = i % 3 == 0;
            std::string errorMsg;
            ASSERT_TRUE(player.start(errorMsg)) << errorMsg;
            if (i % 2 == 1) {
                ASSERT_TRUE(reports.waitFor([&] { return !reports.progress.empty(); }));
            }
        }
        reports.stopped = true;
        EXPECT_EQ(reports.lateCallbacks, 0);
    }
}
