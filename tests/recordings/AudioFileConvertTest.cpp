#include "recordings/AudioFileConvert.h"

#include "recordings/Process.h"
#include "recordings/ScriptHelpers.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace snv {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using test::writeScript;

// Lists only the direct entries of the folder, as bare file names and not full paths. A set makes
// the comparison independent of directory order.
std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The samples of a 16-bit PCM WAV file, read independently of the program's
// own WAV reader.
std::vector<std::int16_t> readPCM16(const std::string& fileName)
{
    const std::string bytes = readBytes(fileName);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    // Only a RIFF/WAVE file is read; anything shorter than the 12-byte header or with other tags
    // gives an empty result.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    std::size_t at = 12;
    bool pcm16 = false;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = u32(at + 4);
        if (id == "fmt ")
            pcm16 = u16(at + 8) == 1 && u16(at + 10) == 1 && u16(at + 22) == 16;
        if (id == "data" && pcm16) {
            // The declared size is clamped to the bytes actually present, so a truncated file
            // still yields its samples; 192000 data bytes give 96000 samples.
            const std::size_t n = std::min(size, bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(n);
            std::memcpy(samples.data(), bytes.data() + at + 8, n * 2);
            return samples;
        }
        // Chunks are padded to an even length, so a 17-byte chunk advances 8 + 17 + 1 = 26 bytes.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Empty when ffmpeg is not on the PATH; the ffmpeg-dependent tests skip in that case.
std::optional<std::string> systemFFmpeg() { return findProgramOnPath("ffmpeg"); }

// A 2 s, 1 kHz tone of amplitude 0.5 at 48 kHz, encoded as a 320 kbit/s mp3.
void makeToneMP3(const std::string& ffmpeg, const std::string& mp3)
{
    // The generated tone lasts 2 s at 48000 Hz, so 96000 samples; the output name carries "file:"
    // so the odd test names are read as paths.
    const std::vector<std::string> args{"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=2",
                                        "-c:a", "libmp3lame", "-b:a", "320k", "file:" + mp3};
    const TProcessResult made = executeAndWait(ffmpeg, args);
    ASSERT_TRUE(made.succeeded()) << made.failureText() << "\n" << made.stderrTail;
}

TEST(AudioFileConvertTest, OutputNameTakesTheWAVExtension)
{
    struct Case {
        const char* out;
        const char* wav;
    };
    // Cases: a bare name gains .wav, .mp3 is replaced, a dot in a folder name is not an extension,
    // and an upper-case .WAV becomes .wav.
    for (const Case& c : std::initializer_list<Case>{
             {"/data/out/SITE_20190312120000", "/data/out/SITE_20190312120000.wav"},
             {"/data/out/120000_130000.mp3", "/data/out/120000_130000.wav"},
             {"/data/out.d/SITE", "/data/out.d/SITE.wav"},
             {"relative name.WAV", "relative name.wav"}})
        EXPECT_EQ(wavFilename(c.out), c.wav) << c.out;
}

TEST(AudioFileConvertTest, FileNamesAreSingleArgumentsThatFFmpegReadsAsPaths)
{
    // Each file name stays one argument element with a "file:" prefix; "-y" lets ffmpeg overwrite
    // its output.
    EXPECT_EQ(ffmpegArguments("/m/Audio/120000_130000.mp3", "/out/SITE_20190312120000.wav"),
              (std::vector<std::string>{"-y", "-i", "file:/m/Audio/120000_130000.mp3",
                                        "file:/out/SITE_20190312120000.wav"}));
    // A leading dash, quotes and shell syntax pass through unchanged inside one element, with no
    // quoting or escaping added.
    EXPECT_EQ(ffmpegArguments("-i x \"q\" 'y'.mp3", "-f null; rm -rf ~.wav"),
              (std::vector<std::string>{"-y", "-i", "file:-i x \"q\" 'y'.mp3", "file:-f null; rm -rf ~.wav"}));
}

TEST(AudioFileConvertTest, FFmpegIsNeverTakenFromTheCurrentFolder)
{
    TempDir dir;
    // An executable named ffmpeg sits in the current folder, and the PATH's empty entry and "."
    // both point there, yet it must not be found.
    writeScript(dir.file("ffmpeg"), "exit 0");
    test::CwdGuard cwd(dir.path());
    test::EnvGuard path("PATH", ":.");
    std::string error;

    // An empty name means a search of the PATH.
    EXPECT_EQ(resolveFFmpeg("", error), "");
    EXPECT_NE(error.find("not found on the PATH"), std::string::npos);
    // A relative explicit path is rejected even though the file exists.
    EXPECT_EQ(resolveFFmpeg("./ffmpeg", error), "");
    EXPECT_NE(error.find("not absolute"), std::string::npos);
    EXPECT_EQ(resolveFFmpeg("/nonexistent/ffmpeg", error), "");
    EXPECT_NE(error.find("not found at /nonexistent/ffmpeg"), std::string::npos);
    // An absolute path to an existing program is returned as given.
    EXPECT_EQ(resolveFFmpeg(dir.file("ffmpeg"), error), dir.file("ffmpeg"));
}

TEST(AudioFileConvertTest, MP3RoundTripKeepsSampleCountAndLevel)
{
    const auto ffmpeg = systemFFmpeg();
    if (!ffmpeg)
        GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    // Relative names converted from inside their folder: a leading '-',
    // blanks, quotes and a protocol-like prefix must all be read as paths
    // ("cache:tone.mp3" would otherwise name the missing file tone.mp3).
    test::CwdGuard cwd(dir.path());
    const std::string tone = "-in \"q\" 'tone'.mp3";
    makeToneMP3(*ffmpeg, tone);
    // With a "cache:" prefix the name would otherwise be read as a protocol naming tone.mp3, which
    // does not exist.
    fs::copy_file(tone, "cache:tone.mp3");

    struct Case {
        std::string in, out, wav;
    };
    // Output names gain .wav whether they end in .mp3 or have no extension.
    for (const Case& c : std::vector<Case>{{tone, "-out $(x) tone.mp3", "-out $(x) tone.wav"},
                                           {"cache:tone.mp3", "md5:tone", "md5:tone.wav"}}) {
        test::RecordingMessageBox box;
        ASSERT_TRUE(convertAudioToWAV(c.in, c.out, box)) << (box.messages.empty() ? "" : box.messages[0]);
        EXPECT_TRUE(box.messages.empty());
        EXPECT_TRUE(fs::is_regular_file(c.wav)) << c.wav;

        const std::vector<std::int16_t> samples = readPCM16(c.wav);
        // 2 s at 48000 Hz: the decoded WAV must hold exactly 96000 samples.
        ASSERT_EQ(samples.size(), 96000u);
        double sum = 0;
        for (std::int16_t s : samples)
            sum += (s / 32768.0) * (s / 32768.0);
        // Mean square in dB; for amplitude 0.5 this is 20 log10(0.3536) = -9.03 dBFS.
        const double rmsLevel = 10 * std::log10(sum / samples.size());
        // A sine of amplitude 0.5 has the RMS value 0.5 / sqrt(2): -9.0309 dBFS.
        EXPECT_NEAR(rmsLevel, 20 * std::log10(0.5 / std::sqrt(2.0)), 0.01);
    }
    // Only the two inputs and the two WAVs remain, so no temporary file is left.
    EXPECT_EQ(entriesOf(dir.path()),
              (std::set<std::string>{tone, "cache:tone.mp3", "-out $(x) tone.wav", "md5:tone.wav"}));
}

TEST(AudioFileConvertTest, AFailedConversionIsReportedAndKeepsTheOldFile)
{
    const auto ffmpeg = systemFFmpeg();
    if (!ffmpeg)
        GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    // An earlier output that a failed conversion must leave untouched.
    writeBytes(dir.file("out.wav"), "previous conversion");

    test::RecordingMessageBox box;
    EXPECT_FALSE(convertAudioToWAV(dir.file("missing.mp3"), dir.file("out"), box));

    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_NE(box.messages[0].find("Unable to convert " + dir.file("missing.mp3")), std::string::npos);
    EXPECT_NE(box.messages[0].find("exit status"), std::string::npos);
    // The message carries ffmpeg's own error output as well as the exit status.
    EXPECT_NE(box.messages[0].find("No such file or directory"), std::string::npos) << box.messages[0];
    EXPECT_EQ(readBytes(dir.file("out.wav")), "previous conversion");
    EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>{"out.wav"});
}

TEST(AudioFileConvertTest, MissingFFmpegIsAFailure)
{
    TempDir dir;
    writeBytes(dir.file("in.mp3"), "data");
    // convertAudioFile takes the ffmpeg path explicitly and fills in outFilename even on failure.
    const TAudioConversion conversion = convertAudioFile(dir.file("in.mp3"), dir.file("out"), "/nonexistent/ffmpeg");
    EXPECT_FALSE(conversion.ok);
    EXPECT_EQ(conversion.outFilename, dir.file("out.wav"));
    EXPECT_NE(conversion.errorText.find("ffmpeg was not found at /nonexistent/ffmpeg"), std::string::npos);
    EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>{"in.mp3"});

    // convertAudioToWAV looks ffmpeg up on the PATH, here a folder that does not exist.
    test::EnvGuard path("PATH", "/nonexistent");
    test::RecordingMessageBox box;
    EXPECT_FALSE(convertAudioToWAV(dir.file("in.mp3"), dir.file("out"), box));
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_NE(box.messages[0].find("ffmpeg was not found on the PATH"), std::string::npos);
}

// Stand-ins for ffmpeg show how each way of ending is judged.
TEST(AudioFileConvertTest, OnlyAnExitStatusOfZeroWithOutputCounts)
{
    TempDir dir;
    writeBytes(dir.file("in.mp3"), "data");
    // $4 is "file:<temporary>.wav"; the stand-in writes there as ffmpeg would.
    const std::string writes = writeScript(dir.file("writes"), "printf 'RIFF' > \"${4#file:}\"");
    const std::string silent = writeScript(dir.file("silent"), "exit 0");
    const std::string fails = writeScript(dir.file("fails"),
        "printf 'RIFF' > \"${4#file:}\"; echo 'Invalid data found when processing input' >&2; exit 1");
    // The script writes its output and then kills its own shell, so output exists but the process
    // ends by signal 9.
    const std::string crashes = writeScript(dir.file("crashes"), "printf 'RIFF' > \"${4#file:}\"; kill -9 $$");

    struct Case {
        std::string program;
        bool ok;
        const char* reason;
    };
    for (const Case& c : std::vector<Case>{{silent, false, "ffmpeg wrote no output"},
                                           {fails, false, "exit status 1\nInvalid data found"},
                                           {crashes, false, "signal 9"},
                                           {writes, true, ""}}) {
        // Each case starts from the same old file with mode 0640.
        writeBytes(dir.file("out.wav"), "previous");
        ::chmod(dir.file("out.wav").c_str(), 0640);
        const TAudioConversion conversion = convertAudioFile(dir.file("in.mp3"), dir.file("out.mp3"), c.program);
        EXPECT_EQ(conversion.ok, c.ok) << c.program;
        EXPECT_NE(conversion.errorText.find(c.reason), std::string::npos) << conversion.errorText;
        EXPECT_EQ(readBytes(dir.file("out.wav")), c.ok ? "RIFF" : "previous") << c.program;
        EXPECT_EQ(fs::status(dir.file("out.wav")).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // No temporary file is left behind.
        EXPECT_EQ(entriesOf(dir.path()),
                  (std::set<std::string>{"in.mp3", "out.wav", "writes", "silent", "fails", "crashes"}));
    }
}

} // namespace
} // namespace snv
