// Reads a measurement folder made from the input:
//
//   <folder name>\n<settings/infos.xml>\n@@\n<settings/configuration/Config1.xml>
//
// The folder also holds LZeq.bid and Weather/AirTemperature.bid.  Only
// conversion and file errors may come out of the reader, and every path it
// finds must lie inside the folder.
#include "core/Errors.h"
#include "recordings/DuoFile.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

const fs::path& baseFolder()
{
    static const fs::path base = snv::fuzz::scratch("duo").path();
    return base;
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string folderNameFrom(std::string_view line)
{
    std::string name(line.substr(0, 64));
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "_";
    return name;
}

bool inside(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0
        && path[folder.size()] == '/' && path.find("/../") == std::string::npos;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void readFolder(const std::string& folder, std::string_view configurationXML)
{
    snv::TDuoFile duo;
    try {
        duo.ReadFolder(folder);
    } catch (const snv::EConvertError&) {
    } catch (const snv::EFileError&) {
    }
    check(duo.Locations[0] == folder);
    check(duo.ValidFile && inside(duo.Locations[1], folder) && inside(duo.Locations[2], duo.Locations[1]));
    try {
        const std::string configuration = duo.ConfigurationFileName();
        check(fs::path(configuration).parent_path().string() == duo.Locations[2]);
    } catch (const snv::EFileError&) {
    }

    duo.ReadStoreLocations(folder);
    duo.ReadSpectralStoreLocations(folder);
    duo.ReadWeatherStoreLocations(duo.Locations[3]);
    duo.ReadStoreSizes();
    for (const auto& location : duo.StoreLocations)
        check(location.empty() || inside(location, folder));

    // The other element readers, on the configuration document.
    pugi::xml_document doc;
    if (doc.load_buffer(configurationXML.data(), configurationXML.size())) {
        duo.ReadXMLProduct(doc.document_element());
        duo.ReadXMLVersion(doc.document_element());
        try {
            duo.ReadXMLSettings(doc.document_element());
        } catch (const snv::EConvertError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view rest = lineEnd == std::string_view::npos ? std::string_view{} : input.substr(lineEnd + 1);
    const std::size_t separator = rest.find("\n@@\n");
    const std::string_view infos = rest.substr(0, separator);
    const std::string_view configuration =
        separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 4);

    const fs::path folder = baseFolder() / folderNameFrom(input.substr(0, lineEnd));
    fs::create_directories(folder / "settings" / "configuration");
    fs::create_directories(folder / "Weather");
    writeFile(folder / "settings" / "infos.xml", infos);
    writeFile(folder / "settings" / "configuration" / "Config1.xml", configuration);
    writeFile(folder / "LZeq.bid", "\x64\x19");
    writeFile(folder / "Weather" / "AirTemperature.bid", "\xfa\x00");

    readFolder(folder.string(), configuration);

    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
