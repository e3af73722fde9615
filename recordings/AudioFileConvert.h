#pragma once

#include "core/Progress.h"

#include <string>
#include <vector>

namespace snv {

class IMessageBox;

// The outcome of one conversion.
struct TAudioConversion {
    bool ok = false;
    std::string outFilename; // the WAV file written (or that would have been)
    std::string errorText;   // empty when ok; otherwise what went wrong, with ffmpeg's last lines
};

// outFilename with its extension replaced by ".wav" (appended when it has none).
std::string wavFilename(const std::string& outFilename);

// ffmpeg's arguments for converting inFilename into outFilename.  Both names
// carry the "file:" protocol prefix, so a name that starts with '-' or that
// looks like another protocol ("http:...", "concat:...") is read as a path.
std::vector<std::string> ffmpegArguments(const std::string& inFilename, const std::string& outFilename);

// The ffmpeg to run: ffmpegPath when it is an absolute path, the program of
// that name on PATH when it is a bare name, "ffmpeg" on PATH when it is empty.
// Never a program of the current folder.  Empty with errorText set when there
// is none.
std::string resolveFFmpeg(const std::string& ffmpegPath, std::string& errorText);

// Converts inFilename into the WAV file wavFilename(outFilename) by running
// ffmpeg and waiting for it (progress->processMessages() keeps the UI alive).
// ffmpeg writes a temporary file next to the target, which replaces the target
// only when ffmpeg ended with status 0 and wrote something: a failed
// conversion leaves an existing WAV file as it was.
TAudioConversion convertAudioFile(const std::string& inFilename, const std::string& outFilename,
                                  const std::string& ffmpegPath = {}, IProgress* progress = nullptr);

// convertAudioFile, showing the error text in messages when it fails.
// True when the WAV file was written.
bool convertAudioToWAV(const std::string& inFilename, const std::string& outFilename, IMessageBox& messages,
                       const std::string& ffmpegPath = {}, IProgress* progress = nullptr);

} // namespace snv
