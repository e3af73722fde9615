#include "dsp/WeightingList.h"

#include "core/Errors.h"
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "core/TextCase.h"
#include "dsp/WeightingFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace snv {

namespace {

namespace fs = std::filesystem;

void logLine(TEventLog& log, const std::string& text)
{
    TLogScope scope(log, "TWeightingList.loadFromFolder");
    log.log(&scope, text);
}

bool isWeightingFileName(const fs::path& path)
{
    const std::string name = path.filename().string();
    const std::size_t n = weightingFileExtension.size();
    return name.size() > n && equalsIgnoreCase(std::string_view(name).substr(name.size() - n),
                                               weightingFileExtension);
}

// The weighting files directly in the folder, by name; nullopt when the
// folder cannot be listed.
std::optional<std::vector<fs::path>> weightingFiles(const std::string& folder, std::string& problem, TEventLog& log)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        problem = ec.message();
        return std::nullopt;
    }
    std::vector<fs::path> files;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (isWeightingFileName(it->path()) && it->is_regular_file(typeError))
            files.push_back(it->path());
    }
    if (ec)
        logLine(log, "Listing of the weightings folder " + folder + " stopped early: " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

bool namesNoMedium(const TJSONValue& v)
{
    const auto m = v.find("medium");
    return m != v.end() && m->is_string() && !mediumFromName(m->get<std::string>());
}

enum class TFileResult { Added, OtherMedium, Unreadable, TooLarge };

TFileResult readWeightingFile(const fs::path& path, TMedium medium, TWeightingList& list,
                              std::string& reason)
{
    std::optional<TJSONValue> json;
    try {
        json = readWeightingJSON(path.string());
    } catch (const EFileError& e) {
        reason = e.what();
        return TFileResult::Unreadable;
    } catch (const ETooManyWeightingPoints& e) {
        reason = e.what();
        return TFileResult::TooLarge;
    }
    if (!json) {
        reason = "the text is not JSON";
        return TFileResult::Unreadable;
    }
    if (!json->is_object()) {
        reason = std::string("the JSON is ") + json->type_name() + ", not an object";
        return TFileResult::Unreadable;
    }
    auto weighting = std::make_unique<TWeighting>();
    weighting->updateFromJSON(*json);
    if (weighting->weightingLabel.empty()) {
        reason = "it has no weighting label";
        return TFileResult::Unreadable;
    }
    if (namesNoMedium(*json) || weighting->medium != medium)
        return TFileResult::OtherMedium;
    list.add(std::move(weighting));
    return TFileResult::Added;
}

} // namespace

TWeighting& TWeightingList::add(std::unique_ptr<TWeighting> weighting)
{
    items_.push_back(std::move(weighting));
    return *items_.back();
}

void TWeightingList::loadDefault(TMedium medium)
{
    for (const TWeightingDefault& row : weightingDefaults) {
        if (row.medium != medium)
            continue;
        auto weighting = std::make_unique<TWeighting>();
        weighting->loadDefaultWeighting(row);
        add(std::move(weighting));
    }
    sortWeightingList();
}

void TWeightingList::loadFromFolder(TMedium medium, const std::string& weightingsFolder, TEventLog& log,
                                    IMessageBox& messages)
{
    std::string problem;
    const auto files = weightingFiles(weightingsFolder, problem, log);
    if (!files) {
        logLine(log, "Weightings folder \"" + weightingsFolder + "\" cannot be read (" + problem
                + "); only the built-in weightings are available.");
        return;
    }
    for (const fs::path& path : *files) {
        std::string reason;
        const TFileResult result = readWeightingFile(path, medium, *this, reason);
        if (result == TFileResult::Unreadable) {
            logLine(log, "Weighting file " + path.string() + " skipped: " + reason + ".");
            messages.showMessage("Error reading " + path.string() + ".\r\nThe file may be corrupt.");
        } else if (result == TFileResult::TooLarge) {
            logLine(log, reason);
            messages.showMessage(reason);
        }
    }
    sortWeightingList();
}

void TWeightingList::sortWeightingList()
{
    std::stable_sort(items_.begin(), items_.end(), [](const auto& x, const auto& y) {
        return x->category + x->weightingLabel < y->category + y->weightingLabel;
    });
}

} // namespace snv
