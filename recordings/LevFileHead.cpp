#include "recordings/LevFileHead.h"

#include "core/Errors.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace snv {

namespace {

constexpr std::size_t headBlockBytes = 64 * 1024;

// The descriptor of the file whose head is read, closed when it goes.
class THeadFile {
public:
    explicit THeadFile(const std::string& fileName) : fileName_(fileName), fd_(openRegularFile(fileName)) {}
    ~THeadFile() { ::close(fd_); }
    THeadFile(const THeadFile&) = delete;
    THeadFile& operator=(const THeadFile&) = delete;

    // Appends up to size bytes to text; how many were there (0 at the end).
    std::size_t readInto(std::string& text, std::size_t size)
    {
        const std::size_t before = text.size();
        text.resize(before + size);
        while (true) {
            const ssize_t n = ::read(fd_, text.data() + before, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                text.resize(before);
                throw EFileError("Unable to read file " + fileName_ + ": " + std::strerror(errno));
            }
            text.resize(before + static_cast<std::size_t>(n));
            return static_cast<std::size_t>(n);
        }
    }

private:
    std::string fileName_;
    int fd_;
};

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// Where the element "levels" starts in text, searching from from; npos when
// it does not, or when the text ends before its name does.
std::size_t levelsElementAt(std::string_view text, std::size_t from)
{
    constexpr std::string_view start = "<levels";
    for (std::size_t at = text.find(start, from); at != std::string_view::npos; at = text.find(start, at + 1)) {
        const std::size_t after = at + start.size();
        if (after >= text.size())
            return std::string_view::npos;
        if (!isNameCharacter(text[after]))
            return at;
    }
    return std::string_view::npos;
}

} // namespace

TLevFileHead readLevFileHead(const std::string& fileName)
{
    THeadFile file(fileName);
    TLevFileHead head;
    std::size_t searched = 0;
    for (bool first = true;; first = false) {
        const std::size_t got = file.readInto(head.text, headBlockBytes);
        const std::size_t at = levelsElementAt(head.text, searched);
        if (at != std::string::npos) {
            head.text.resize(at);
            head.reachedLevels = true;
            return head;
        }
        if (got == 0)
            return head;
        // The start of "<levels" may straddle two blocks.
        searched = head.text.size() - std::min<std::size_t>(head.text.size(), 8);
        if (first && head.text.find("<lvx") == std::string::npos)
            return head;
        if (head.text.size() > maxLevFileHeadBytes) {
            head.text.resize(maxLevFileHeadBytes);
            head.tooLarge = true;
            return head;
        }
    }
}

} // namespace snv
