#include "recordings/AudioFileConvert.h"

#include "core/MessageBox.h"
#include "recordings/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace snv {

namespace {

namespace fs = std::filesystem;

// A new, empty, uniquely named file next to target, ending in ".wav" so that
// ffmpeg picks the WAV muxer for it.  Empty with errorText set on failure.
std::string createTemporaryWAV(const std::string& target, std::string& errorText)
{
    const fs::path path(target);
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string suffix = ".wav";
    std::string pattern = (folder / ("." + path.stem().string() + ".XXXXXX" + suffix)).string();
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        errorText = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
        return {};
    }
    ::close(fd);
    return pattern;
}

// Gives the finished temporary file the rights the target had, or the usual
// ones, and moves it over the target.
bool replaceTarget(const std::string& temporary, const std::string& target, std::string& errorText)
{
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::chmod(temporary.c_str(), mode);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        errorText = "cannot create " + target + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::uintmax_t fileSize(const std::string& fileName)
{
    std::error_code ec;
    const auto size = fs::file_size(fileName, ec);
    return ec ? 0 : size;
}

std::string conversionFailure(const std::string& inFilename, const std::string& reason,
                              const std::string& details = {})
{
    std::string text = "Unable to convert " + inFilename + " to WAV: " + reason;
    if (!details.empty())
        text += "\n" + details;
    return text;
}

} // namespace

std::string wavFilename(const std::string& outFilename)
{
    fs::path path(outFilename);
    path.replace_extension(".wav");
    return path.string();
}

std::vector<std::string> ffmpegArguments(const std::string& inFilename, const std::string& outFilename)
{
    return {"-y", "-i", "file:" + inFilename, "file:" + outFilename};
}

std::string resolveFFmpeg(const std::string& ffmpegPath, std::string& errorText)
{
    if (ffmpegPath.empty() || ffmpegPath.find('/') == std::string::npos) {
        const std::string name = ffmpegPath.empty() ? "ffmpeg" : ffmpegPath;
        if (auto found = findProgramOnPath(name))
            return *found;
        errorText = name + " was not found on the PATH";
        return {};
    }
    if (ffmpegPath.front() != '/') {
        errorText = "the ffmpeg path " + ffmpegPath + " is not absolute";
        return {};
    }
    if (!isExecutableFile(ffmpegPath)) {
        errorText = "ffmpeg was not found at " + ffmpegPath;
        return {};
    }
    return ffmpegPath;
}

TAudioConversion convertAudioFile(const std::string& inFilename, const std::string& outFilename,
                                  const std::string& ffmpegPath, IProgress* progress)
{
    TAudioConversion conversion;
    conversion.outFilename = wavFilename(outFilename);

    std::string reason;
    const std::string program = resolveFFmpeg(ffmpegPath, reason);
    if (program.empty()) {
        conversion.errorText = conversionFailure(inFilename, reason);
        return conversion;
    }
    const std::string temporary = createTemporaryWAV(conversion.outFilename, reason);
    if (temporary.empty()) {
        conversion.errorText = conversionFailure(inFilename, reason);
        return conversion;
    }

    const TProcessResult run = executeAndWait(program, ffmpegArguments(inFilename, temporary), progress);
    if (!run.succeeded())
        conversion.errorText = conversionFailure(inFilename, "ffmpeg " + run.failureText(), run.stderrTail);
    else if (fileSize(temporary) == 0)
        conversion.errorText = conversionFailure(inFilename, "ffmpeg wrote no output", run.stderrTail);
    else if (!replaceTarget(temporary, conversion.outFilename, reason))
        conversion.errorText = conversionFailure(inFilename, reason);
    else
        conversion.ok = true;

    if (!conversion.ok)
        ::unlink(temporary.c_str());
    return conversion;
}

bool convertAudioToWAV(const std::string& inFilename, const std::string& outFilename, IMessageBox& messages,
                       const std::string& ffmpegPath, IProgress* progress)
{
    const TAudioConversion conversion = convertAudioFile(inFilename, outFilename, ffmpegPath, progress);
    if (!conversion.ok)
        messages.showMessage(conversion.errorText);
    return conversion.ok;
}

} // namespace snv
