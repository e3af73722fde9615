#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Helper.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace snv {

namespace {

// Each UTF-8 encoded character above 7 bits becomes one '?'.
std::string toAscii(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        out += '?';
        // Skip the continuation bytes of this character.
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
            ++i;
    }
    return out;
}

} // namespace

bool THelper::writeStringToFile(const std::string& fileName, const std::string& text)
{
    writeFileAtomically(fileName, text + "\r\n");
    return true;
}

bool THelper::writeStringToStreamFile(const std::string& fileName, const std::string& text)
{
    writeFileAtomically(fileName, toAscii(text) + "\r\n");
    return true;
}

std::string THelper::readFileToString(const std::string& fileName)
{
    std::string bytes = readFileBytes(fileName);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    return bytes;
}

std::vector<std::string> THelper::GetFilenamesInDir(const std::string& path)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(path.empty() ? fs::path(".") : fs::path(path), ec);
    if (ec)
        return names;
    names = {".", ".."};
    // An entry that vanishes or cannot be read mid-listing ends the list
    // rather than throwing.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::string THelper::GetLocalAppDataPath()
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path((home && *home) ? home : "/tmp") / ".local" / "share";
    }
    std::string result = base.lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

} // namespace snv
