#include "core/FileLocations.h"

#include "core/EventLog.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/TextCase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace snv {

namespace {

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path, as xdg-user-dirs writes it.
std::optional<std::string> desktopFromUserDirs(const std::string& home)
{
    const std::string configHome = environment("XDG_CONFIG_HOME").value_or(home + "/.config");
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        std::string_view t = trimmed(line);
        if (!t.starts_with("XDG_DESKTOP_DIR"))
            continue;
        t = trimmed(t.substr(std::string_view("XDG_DESKTOP_DIR").size()));
        if (!t.starts_with('='))
            continue;
        t = trimmed(t.substr(1));
        if (t.size() < 2 || t.front() != '"' || t.back() != '"')
            continue;
        t = t.substr(1, t.size() - 2);
        if (t.starts_with("$HOME"))
            return home + std::string(t.substr(5));
        if (t.starts_with('/'))
            return std::string(t);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> userHomeFolder()
{
    return environment("HOME");
}

std::optional<std::string> userDesktopFolder()
{
    const auto home = userHomeFolder();
    if (!home)
        return std::nullopt;
    return desktopFromUserDirs(*home).value_or(joinPath(*home, "Desktop"));
}

void TFileLocations::Init(TEventLog& log, IMessageBox& messages)
{
    std::optional<std::string> localAppData;
    if (std::string path = THelper::GetLocalAppDataPath(); !path.empty())
        localAppData = std::move(path);
    Init(log, messages, localAppData, userDesktopFolder(), userHomeFolder());
}

void TFileLocations::Init(TEventLog& log, IMessageBox& messages, const std::optional<std::string>& localAppData,
                          const std::optional<std::string>& desktop, const std::optional<std::string>& home)
{
    namespace fs = std::filesystem;
    if (localAppData) {
        LocalAppDataPath = *localAppData;
        VendorDataPath = joinPath(LocalAppDataPath, "Tarnwick Varezured");
        SonivelDataPath = joinPath(VendorDataPath, "Sonivel");
        WeightingsPath = joinPath(SonivelDataPath, "Weightings");
        std::error_code ec;
        if (!fs::is_directory(WeightingsPath, ec)) {
            fs::create_directory(WeightingsPath, ec);
            if (ec)
                messages.showMessage("Weightings directory add failed with error: " + ec.message());
        }
    }
    if (desktop) {
        userDesktop = *desktop;
        std::error_code ec;
        std::error_code homeError;
        if (!fs::is_directory(userDesktop, ec) && home && fs::is_directory(*home, homeError)) {
            log.log("User Desktop path " + userDesktop + " not found; the home folder " + *home + " serves instead");
            userDesktop = *home;
        } else if (!fs::is_directory(userDesktop, ec)) {
            std::string reason = ec.message();
            if (!ec)
                reason = std::make_error_code(fs::exists(userDesktop, ec) ? std::errc::not_a_directory
                                                                          : std::errc::no_such_file_or_directory)
                             .message();
            messages.showMessage("User Desktop path not found. Error: " + reason);
        }
    }
}

} // namespace snv
