/*
 * Reads a recorder's measurement folder. ReadFolder runs the steps in the order they need:
 * ReadLocations finds the folder, its settings and settings/configuration subfolders and an
 * optional Weather folder; FindTimeStamps parses the start and a possible end time from the
 * folder's name; infos.xml then supplies site data and the active configuration's name, whose XML
 * file ReadXMLConfiguration reads for store flags, parameters, signal and misc texts. The
 * store-location and size reads run separately and use the flags that configuration set. Failures
 * throw EConvertError or EFileError.
 */
#include "recordings/DuoFile.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/TextCase.h"
#include "recordings/FolderEntry.h"

#include <cmath>
#include <filesystem>

namespace snv {

namespace {

namespace fs = std::filesystem;

// Only element nodes with exactly this name match; comments and text are skipped. A null node has
// no children, so a lookup under a missing parent also gives a null node, which ReadXMLSettings
// relies on.
pugi::xml_node childElement(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && name == child.name())
            return child;
    return {};
}

std::string elementText(pugi::xml_node element) { return element.text().get(); }

// A number is True when it is not 0; otherwise "True" or "False" in any case.
bool parseBoolean(std::string_view text)
{
    // Blanks around the text are ignored: " 0.0 " is false, "2" true, "TRUE" true, and "yes"
    // throws.
    const std::string_view t = trimmed(text);
    if (THelper::isFloat(t))
        return THelper::strAnyToFloat(t) != 0;
    if (equalsIgnoreCase(t, "True"))
        return true;
    if (equalsIgnoreCase(t, "False"))
        return false;
    throw EConvertError("'" + std::string(t) + "' is not a valid boolean value");
}

// A finite number written with '.' as decimal separator.
double parsePointNumber(std::string_view text)
{
    const std::string_view t = trimmed(text);
    // Any comma refuses the text before it is parsed, so "1,5" throws; a value that is not finite
    // throws as well.
    if (t.find(',') == std::string_view::npos && THelper::isFloat(t)) {
        const double value = THelper::strAnyToFloat(t);
        if (std::isfinite(value))
            return value;
    }
    throw EConvertError("'" + std::string(t) + "' is not a valid floating point value");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void throwNotAFolderName(const std::string& name)
{
    throw EConvertError("'" + name + "' is not a measurement folder name "
                        "(YYYYMMDD_hhmmss or YYYYMMDD_hhmmss_hhmmss)");
}

// The decimal number of count digits at position first (from 1) of name.
int digitsAt(const std::string& name, std::size_t first, std::size_t count)
{
    int value = 0;
    // first counts from 1: digitsAt(name, 10, 2) reads indexes 9 and 10, the hour of
    // YYYYMMDD_hhmmss. A name too short for the digits throws just as a non-digit does.
    for (std::size_t i = first - 1; i < first - 1 + count; ++i) {
        if (i >= name.size() || !isDigit(name[i]))
            throwNotAFolderName(name);
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// The last component of a folder path, "." and ".." resolved.
std::string folderName(const std::string& folder)
{
    std::error_code ec;
    // Making the path absolute lets "" and "." give the real folder name; if that fails the text
    // is used as given.
    fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        path = folder;
    // Normalizing resolves ".." and leaves a trailing separator as an empty file name, which
    // parent_path then drops: "a/b/" yields "b".
    path = path.lexically_normal();
    if (path.filename().empty())
        path = path.parent_path();
    return path.filename().string();
}

template <typename Enum, std::size_t N>
void readFlags(pugi::xml_node storeNode, const std::array<std::string_view, N>& names,
               TEnumArray<Enum, bool, N>& flags, std::string& tempString)
{
    for (std::size_t i = 0; i < N; ++i) {
        // TempString is left holding the name being read, so after parseBoolean throws it names
        // the element that failed. A missing element leaves its flag unchanged.
        tempString = names[i];
        if (pugi::xml_node element = childElement(storeNode, names[i]))
            flags[i] = parseBoolean(elementText(element));
    }
}

template <typename Enum, std::size_t N>
void readTexts(pugi::xml_node parent, const std::array<std::string_view, N>& names,
               TEnumArray<Enum, std::string, N>& texts, std::string& tempString)
{
    for (std::size_t i = 0; i < N; ++i) {
        // An absent element keeps the text already held.
        tempString = names[i];
        if (pugi::xml_node element = childElement(parent, names[i]))
            texts[i] = elementText(element);
    }
}

// Locates name + ".bid" for every enabled store; a missing file clears the
// store when clearMissing is set and is passed over otherwise.
template <typename Enum, std::size_t N>
void readLocations(const std::string& folder, const std::array<std::string_view, N>& names,
                   TEnumArray<Enum, bool, N>& enabled, TEnumArray<Enum, std::string, N>& locations,
                   bool clearMissing)
{
    const TFolderListing listing(folder);
    for (std::size_t i = 0; i < N; ++i) {
        // Disabled stores are skipped and keep whatever location they had.
        if (!enabled[i])
            continue;
        if (auto path = listing.findPath(std::string(names[i]) + ".bid", TEntryKind::RegularFile)) {
            locations[i] = *path;
        } else if (clearMissing) {
            locations[i].clear();
            enabled[i] = false;
        }
    }
}

} // namespace

TDuoFile::TDuoFile() = default;

void TDuoFile::ReadLocations(const std::string& BasketFileName)
{
    // The basket file name only supplies its folder; trailing slashes are trimmed, but a lone "/"
    // is kept.
    std::string folder = fs::path(BasketFileName).parent_path().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    Locations[0] = folder;
    ValidFile = true;

    const TFolderListing measurement(folder);
    if (auto settings = measurement.findPath("settings", TEntryKind::Directory)) {
        Locations[1] = *settings;
    } else {
        Locations[1].clear();
        ValidFile = false;
    }
    // The configuration folder is searched only inside settings, so a missing settings folder also
    // clears Locations[2]; either gap marks the file invalid, while a missing Weather folder does
    // not.
    std::optional<std::string> configuration;
    if (!Locations[1].empty())
        configuration = TFolderListing(Locations[1]).findPath("configuration", TEntryKind::Directory);
    if (configuration) {
        Locations[2] = *configuration;
    } else {
        Locations[2].clear();
        ValidFile = false;
    }
    Locations[3] = measurement.findPath("Weather", TEntryKind::Directory).value_or("");
}

void TDuoFile::FindTimeStamps()
{
    const std::string name = folderName(Locations[0]);
    // Fifteen characters hold YYYYMMDD_hhmmss; the separator at position 9 is not checked.
    if (name.size() < 15)
        throwNotAFolderName(name);

    TDateTimeParts start;
    start.year = digitsAt(name, 1, 4);
    start.month = digitsAt(name, 5, 2);
    start.day = digitsAt(name, 7, 2);
    start.hour = digitsAt(name, 10, 2);
    start.minute = digitsAt(name, 12, 2);
    start.second = digitsAt(name, 14, 2);
    const TDateTime startTime = encodeDateTime(start);

    // The end time counts only for a folder with its settings and a name long
    // enough to hold more than the start.
    const bool hasEnd = !Locations[1].empty() && name.size() >= 16;
    // Without an end in the name, EndTime keeps its previous value; the fields change only after
    // every digit has parsed, so a throw leaves all three as they were.
    TDateTime endTime = EndTime;
    if (hasEnd) {
        TDateTimeParts end = start;
        // The end digits sit at positions 17 to 22, after a second separator; a name of 16 to 21
        // characters passes hasEnd and then throws in digitsAt.
        end.hour = digitsAt(name, 17, 2);
        end.minute = digitsAt(name, 19, 2);
        end.second = digitsAt(name, 21, 2);
        endTime = encodeDateTime(end);
        // An end clock time before the start, say start 23:00:00 and end 01:00:00, is moved later
        // by 1 so that it follows the start.
        if (startTime > endTime)
            endTime += 1;
    }
    StartTime = startTime;
    EndTime = endTime;
    EndTimeFromName = hasEnd;
}

void TDuoFile::ReadXMLInfos(pugi::xml_node BasketNode)
{
    const pugi::xml_node site = childElement(BasketNode, "SiteName");
    const pugi::xml_node info = childElement(BasketNode, "SiteInformation");
    const pugi::xml_node active = childElement(BasketNode, "ActiveConfiguration");
    // The configuration name is checked before any field is set, so a throw leaves SiteName and
    // SiteInfo unchanged.
    if (active && !isPlainFileName(elementText(active)))
        throw EConvertError("The active configuration '" + elementText(active) + "' is not a plain file name");
    if (site)
        SiteName = elementText(site);
    if (info)
        SiteInfo = elementText(info);
    if (active)
        ActiveConfiguration = elementText(active);
}

void TDuoFile::ReadXMLConfiguration(pugi::xml_node BasketNode)
{
    // Work on a copy so that a bad value leaves the reader as it was.
    TDuoFile next = *this;
    const pugi::xml_node store = childElement(BasketNode, "Store");
    readFlags(store, ACOEMStoreNames, next.Store, next.TempString);
    // Every spectral store starts enabled; ReadSpectralStoreLocations later disables those without
    // a file.
    next.SpectralStore.fill(true);
    readFlags(store, ACOEMWeatherStoreNames, next.WeatherStore, next.TempString);

    readTexts(childElement(BasketNode, "Param"), ACOEMParamNames, next.Param, next.TempString);
    // parsePointNumber throws on an empty or malformed interval, and next is discarded with it.
    // The weather interval is at least 1: 0.5 gives 1, 10 stays 10.
    next.RecordingInterval = parsePointNumber(next.Param[ACOEMParam::RecordingInterval]);
    next.RecordingIntervalWeather = next.RecordingInterval < 1 ? 1 : next.RecordingInterval;

    readTexts(childElement(BasketNode, "Signals"), ACOEMSignalsNames, next.Signals, next.TempString);
    readTexts(childElement(BasketNode, "Misc"), ACOEMMiscNames, next.Misc, next.TempString);
    *this = std::move(next);
}

void TDuoFile::ReadXMLProduct(pugi::xml_node node)
{
    if (pugi::xml_node serial = childElement(node, "Serial"))
        SerialNumber = elementText(serial);
}

void TDuoFile::ReadXMLVersion(pugi::xml_node node)
{
    if (pugi::xml_node product = childElement(node, "Product"))
        Product = elementText(product);
}

void TDuoFile::ReadXMLSettings(pugi::xml_node node)
{
    // A missing Signals or SamplingFrequency element leaves SamplingFrequency as it was.
    if (pugi::xml_node rate = childElement(childElement(node, "Signals"), "SamplingFrequency"))
        SamplingFrequency = parsePointNumber(elementText(rate));
}

void TDuoFile::ReadStoreLocations(const std::string& folder)
{
    readLocations(folder, ACOEMStoreNames, Store, StoreLocations, false);
}

void TDuoFile::ReadSpectralStoreLocations(const std::string& folder)
{
    readLocations(folder, ACOEMSpectralStoreNames, SpectralStore, SpectralStoreLocations, true);
}

void TDuoFile::ReadWeatherStoreLocations(const std::string& folder)
{
    readLocations(folder, ACOEMWeatherStoreNames, WeatherStore, WeatherStoreLocations, false);
}

void TDuoFile::ReadStoreSizes()
{
    for (std::size_t i = 0; i < StoreLocations.size(); ++i) {
        if (StoreLocations[i].empty())
            continue;
        std::error_code ec;
        // The error_code overloads do not throw; a store that is not a regular file, or whose size
        // cannot be read, keeps its old size.
        if (!fs::is_regular_file(StoreLocations[i], ec))
            continue;
        const auto size = fs::file_size(StoreLocations[i], ec);
        if (!ec)
            StoreSizes[i] = static_cast<std::int64_t>(size);
    }
}

std::string TDuoFile::InfosFileName() const
{
    if (Locations[1].empty())
        throw EFileError("The measurement folder " + Locations[0] + " has no settings folder");
    if (auto path = TFolderListing(Locations[1]).findPath("infos.xml", TEntryKind::RegularFile))
        return *path;
    throw EFileError("The settings folder " + Locations[1] + " holds no infos.xml");
}

std::string TDuoFile::ConfigurationFileName() const
{
    if (Locations[2].empty())
        throw EFileError("The measurement folder " + Locations[0] + " has no settings/configuration folder");
    if (!isPlainFileName(ActiveConfiguration))
        throw EFileError("The active configuration '" + ActiveConfiguration + "' is not a plain file name");
    const std::string fileName = ActiveConfiguration + ".xml";
    if (auto path = TFolderListing(Locations[2]).findPath(fileName, TEntryKind::RegularFile))
        return *path;
    throw EFileError("The configuration folder " + Locations[2] + " holds no " + fileName);
}

void TDuoFile::LoadXML(const std::string& fileName, pugi::xml_document& document)
{
    const pugi::xml_parse_result result = document.load_file(fileName.c_str());
    // A parse failure and a document without an element both throw, the first with the parser's
    // description and byte offset.
    if (!result)
        throw EFileError("Unable to read XML file " + fileName + ": " + result.description()
                         + " at offset " + std::to_string(result.offset));
    if (!document.document_element())
        throw EFileError("The XML file " + fileName + " has no document element");
}

void TDuoFile::ReadFolder(const std::string& folder)
{
    // "dummy.cmg" is never opened; it only gives ReadLocations a file inside folder, whose parent
    // is folder itself.
    ReadLocations(joinPath(folder, "dummy.cmg"));
    // FindTimeStamps needs Locations[0] and [1], and ConfigurationFileName needs the
    // ActiveConfiguration read from infos.xml, so these steps must run in this order.
    FindTimeStamps();
    // Each document lives only in this function; the readers copy element text into strings, so no
    // node is kept past it.
    pugi::xml_document infos;
    LoadXML(InfosFileName(), infos);
    ReadXMLInfos(infos.document_element());
    pugi::xml_document configuration;
    LoadXML(ConfigurationFileName(), configuration);
    ReadXMLConfiguration(configuration.document_element());
}

} // namespace snv
