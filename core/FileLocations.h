#pragma once

#include "core/PathText.h"

#include <optional>
#include <string>
#include <string_view>

namespace snv {

class IMessageBox;
class TEventLog;

// The per-user folders of the program.
struct TFileLocations {
    std::string LocalAppDataPath;
    std::string AppDataPath; // not used; stays empty
    // The user's weighting files; the settings file may name another folder.
    std::string WeightingsPath;
    std::string VendorDataPath;
    // The program's data folder: the settings file and the Logs folder.
    std::string SonivelDataPath;
    std::string userDesktop;
    // The ffmpeg program to run for audio conversion; empty: "ffmpeg" on the
    // PATH.  Set only by hand in the settings file.
    std::string FFmpegPath;

    // Fills the paths from the user's data and desktop folders and creates the
    // weightings folder (its parents must exist).  Problems are shown in
    // messages; a folder the platform cannot name leaves its fields empty.
    // Many accounts have no desktop folder: the home folder then serves,
    // with a line in log and no message.
    void Init(TEventLog& log, IMessageBox& messages);
    // The same from given folders; nullopt stands for a failed platform query.
    void Init(TEventLog& log, IMessageBox& messages, const std::optional<std::string>& localAppData,
              const std::optional<std::string>& desktop, const std::optional<std::string>& home = std::nullopt);
};

// The user's desktop folder: XDG_DESKTOP_DIR of the XDG user-dirs file, else
// $HOME/Desktop; nullopt when there is no home folder.
std::optional<std::string> userDesktopFolder();
// $HOME; nullopt when it is not set.
std::optional<std::string> userHomeFolder();

} // namespace snv
