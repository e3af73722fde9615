#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

// An INI file of [sections] and key=value lines, read and updated in place.
// Section and key names match ignoring ASCII letter case; the first
// occurrence of a section, and of a key within it, is the one read and
// updated.  Values are raw text up to the line end, trimmed of blanks: no
// quoting or escaping, so commas, quotes and backslashes are plain
// characters.  Every line the program does not write (unknown sections and
// keys, comments, anything else) is kept as it was.  Lines end in CR LF when
// written; LF, CR LF and CR are all read as line ends.
class TIniFile {
public:
    TIniFile() = default;

    static TIniFile fromText(std::string_view text);
    // A missing file gives an empty INI file.  Throws EFileError when the
    // path is a folder or other non-file, cannot be read, or holds NUL bytes
    // (not a text file).
    static TIniFile fromFile(const std::string& fileName);

    std::optional<std::string> readString(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // Replaces the value of an existing key (keeping the key's spelling) or
    // adds the key at the end of its section, adding the section at the end of
    // the file when missing.  Throws EConvertError when the value holds a line
    // break; std::invalid_argument for a section or key name the file cannot
    // hold.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    std::string toText() const;
    // Written through a temporary file renamed over the target; throws EFileError.
    void saveToFile(const std::string& fileName) const;

private:
    struct Line {
        std::string text;              // as read, or as last written
        std::optional<std::string> key; // trimmed key of a key=value line
        std::string value;             // trimmed value of a key=value line
    };
    struct Section {
        std::optional<std::string> name; // none for the lines before the first header
        std::string header;              // the header line as read
        std::vector<Line> lines;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    static const Line* findKey(const Section& section, std::string_view key);

    bool hasByteOrderMark_ = false;
    std::vector<Section> sections_;
};

} // namespace snv
