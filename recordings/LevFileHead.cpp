#include "recordings/LevFileHead.h"

#include "core/Errors.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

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

// Finds the start of the element "levels" in a text that grows block by
// block: outside comments, CDATA sections and processing instructions,
// which may hold any text.  Each byte is looked at about once, however the
// text is cut into blocks.
class TLevelsFinder {
public:
    // The position of "<levels" in text, npos while it is not there; complete
    // when no more text will come.
    std::size_t find(std::string_view text, bool complete)
    {
        constexpr std::string_view levels = "<levels";
        constexpr std::size_t longestOpening = 9; // "<![CDATA["
        constexpr std::pair<std::string_view, std::string_view> skipped[] = {
            {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
        while (true) {
            if (!closing_.empty()) {
                const std::size_t end = text.find(closing_, at_);
                if (end == std::string_view::npos) {
                    // The closing text may straddle this block and the next.
                    at_ = std::max(at_, text.size() - std::min(text.size(), closing_.size() - 1));
                    return std::string_view::npos;
                }
                at_ = end + closing_.size();
                closing_ = {};
                continue;
            }
            const std::size_t lt = text.find('<', at_);
            if (lt == std::string_view::npos) {
                at_ = text.size();
                return std::string_view::npos;
            }
            const std::string_view rest = text.substr(lt);
            if (rest.size() < longestOpening && !complete) {
                at_ = lt;
                return std::string_view::npos;
            }
            at_ = lt + 1;
            for (const auto& [opening, closing] : skipped) {
                if (rest.starts_with(opening)) {
                    closing_ = closing;
                    at_ = lt + opening.size();
                    break;
                }
            }
            if (closing_.empty() && rest.starts_with(levels) &&
                (rest.size() == levels.size() || !isNameCharacter(rest[levels.size()])))
                return lt;
        }
    }

private:
    std::size_t at_ = 0;
    std::string_view closing_; // of the markup being passed over; empty outside one
};

} // namespace

TLevFileHead readLevFileHead(const std::string& fileName)
{
    THeadFile file(fileName);
    TLevFileHead head;
    TLevelsFinder levels;
    for (bool first = true;; first = false) {
        const std::size_t got = file.readInto(head.text, headBlockBytes);
        const std::size_t found = levels.find(head.text, got == 0);
        if (std::min(found, head.text.size()) > maxLevFileHeadBytes) {
            head.text.resize(maxLevFileHeadBytes);
            head.tooLarge = true;
            return head;
        }
        if (found != std::string::npos) {
            head.text.resize(found);
            head.reachedLevels = true;
            return head;
        }
        if (got == 0 || (first && head.text.find("<lvx") == std::string::npos))
            return head;
    }
}

} // namespace snv
