#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/TextCase.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace snv {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Splits at LF, CR LF and lone CR; a final line end adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The name of a "[name]" line; nullopt for any other line.
std::optional<std::string> sectionName(std::string_view line)
{
    const std::string_view t = trimmed(line);
    if (!t.starts_with('['))
        return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::string(trimmed(t.substr(1, close - 1)));
}

bool isComment(std::string_view line)
{
    const std::string_view t = trimmed(line);
    return t.starts_with(';') || t.starts_with('#');
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

void checkSectionName(std::string_view name)
{
    if (trimmed(name).empty() || trimmed(name) != name || hasLineBreak(name)
        || name.find(']') != std::string_view::npos)
        throw std::invalid_argument("Unusable INI section name \"" + std::string(name) + "\"");
}

void checkKeyName(std::string_view key)
{
    if (trimmed(key).empty() || trimmed(key) != key || hasLineBreak(key)
        || key.find('=') != std::string_view::npos || key.starts_with('[') || key.starts_with(';')
        || key.starts_with('#'))
        throw std::invalid_argument("Unusable INI key name \"" + std::string(key) + "\"");
}

} // namespace

TIniFile TIniFile::fromText(std::string_view text)
{
    TIniFile ini;
    if (text.starts_with(byteOrderMark)) {
        ini.hasByteOrderMark_ = true;
        text.remove_prefix(byteOrderMark.size());
    }
    ini.sections_.push_back(Section{});
    for (std::string_view raw : splitLines(text)) {
        if (auto name = sectionName(raw)) {
            ini.sections_.push_back(Section{std::move(name), std::string(raw), {}});
            continue;
        }
        Line line{std::string(raw), std::nullopt, {}};
        const std::size_t eq = raw.find('=');
        if (!isComment(raw) && eq != std::string_view::npos) {
            const std::string_view key = trimmed(raw.substr(0, eq));
            if (!key.empty()) {
                line.key = std::string(key);
                line.value = std::string(trimmed(raw.substr(eq + 1)));
            }
        }
        ini.sections_.back().lines.push_back(std::move(line));
    }
    return ini;
}

TIniFile TIniFile::fromFile(const std::string& fileName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(fileName, ec);
    if (status.type() == fs::file_type::not_found)
        return TIniFile{};
    if (ec)
        throw EFileError("Cannot open file \"" + fileName + "\". " + ec.message());
    if (status.type() != fs::file_type::regular)
        throw EFileError("\"" + fileName + "\" is not a file.");
    const std::string bytes = readFileBytes(fileName);
    if (bytes.find('\0') != std::string::npos)
        throw EFileError("\"" + fileName + "\" is not a text file.");
    return fromText(bytes);
}

const TIniFile::Section* TIniFile::findSection(std::string_view name) const
{
    for (const Section& section : sections_)
        if (section.name && equalsIgnoreCase(*section.name, name))
            return &section;
    return nullptr;
}

TIniFile::Section* TIniFile::findSection(std::string_view name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const TIniFile::Line* TIniFile::findKey(const Section& section, std::string_view key)
{
    for (const Line& line : section.lines)
        if (line.key && equalsIgnoreCase(*line.key, key))
            return &line;
    return nullptr;
}

std::optional<std::string> TIniFile::readString(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    const Line* line = findKey(*s, key);
    if (!line)
        return std::nullopt;
    return line->value;
}

std::string TIniFile::readString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    return readString(section, key).value_or(std::string(defaultValue));
}

bool TIniFile::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }

bool TIniFile::valueExists(std::string_view section, std::string_view key) const
{
    return readString(section, key).has_value();
}

void TIniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    checkSectionName(section);
    checkKeyName(key);
    if (hasLineBreak(value))
        throw EConvertError("The value of " + std::string(key) + " holds a line break and cannot be stored");
    const std::string trimmedValue(trimmed(value));

    Section* s = findSection(section);
    if (!s) {
        Section& last = sections_.empty() ? sections_.emplace_back() : sections_.back();
        const bool fileHasText = sections_.size() > 1 || !last.lines.empty();
        if (fileHasText && (last.lines.empty() || !trimmed(last.lines.back().text).empty()))
            last.lines.push_back(Line{});
        s = &sections_.emplace_back(Section{std::string(section), "[" + std::string(section) + "]", {}});
    }
    for (Line& line : s->lines) {
        if (line.key && equalsIgnoreCase(*line.key, key)) {
            line.text = *line.key + "=" + trimmedValue;
            line.value = trimmedValue;
            return;
        }
    }
    // After the section's last key, so blank lines and comments that close
    // the section stay at its end.
    auto insertAt = s->lines.begin();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->key)
            insertAt = it + 1;
    s->lines.insert(insertAt, Line{std::string(key) + "=" + trimmedValue, std::string(key), trimmedValue});
}

std::string TIniFile::toText() const
{
    std::string text;
    if (hasByteOrderMark_)
        text += byteOrderMark;
    for (const Section& section : sections_) {
        if (section.name)
            text += section.header + "\r\n";
        for (const Line& line : section.lines)
            text += line.text + "\r\n";
    }
    return text;
}

void TIniFile::saveToFile(const std::string& fileName) const { writeFileAtomically(fileName, toText()); }

} // namespace snv
