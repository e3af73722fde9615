#pragma once

#include "core/DateTime.h"
#include "recordings/DuoTypes.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace snv {

// Reader of the descriptive part of one 01dB/ACOEM measurement folder:
//
//   <YYYYMMDD?hhmmss[?hhmmss]>/       start (and end) time in the name
//     settings/infos.xml             site name and information, active configuration
//     settings/configuration/<active configuration>.xml
//     Weather/                       optional
//     <store>.bid                    level stores
//     Audio/                         recorded audio
//
// Names are found ignoring ASCII letter case.  A reader may be reused for
// several folders: each operation overwrites only the fields it finds values
// for.  Errors are thrown: EConvertError for a bad folder name or value,
// EFileError for a missing or unreadable file.
class TDuoFile {
public:
    TDuoFile();

    // [0] measurement folder, [1] its settings folder, [2] settings/configuration,
    // [3] Weather ("" when absent).
    std::array<std::string, 4> Locations;
    TEnumArray<ACOEMStore, bool, 32> Store{};
    TEnumArray<ACOEMSpectralStore, bool, 11> SpectralStore{};
    TEnumArray<ACOEMWeatherStore, bool, 6> WeatherStore{};
    TEnumArray<ACOEMParam, std::string, 1> Param{};
    TEnumArray<ACOEMSignals, std::string, 1> Signals{};
    TEnumArray<ACOEMMisc, std::string, 3> Misc{};
    TEnumArray<ACOEMStore, std::string, 32> StoreLocations{};
    TEnumArray<ACOEMStore, std::int64_t, 32> StoreSizes{};
    TEnumArray<ACOEMSpectralStore, std::string, 11> SpectralStoreLocations{};
    TEnumArray<ACOEMWeatherStore, std::string, 6> WeatherStoreLocations{};
    std::string SiteName;
    std::string SiteInfo;
    std::string ActiveConfiguration;
    std::string Product;
    std::string SerialNumber;
    TDateTime StartTime = 1.0;
    TDateTime EndTime = 1.5;
    // EndTime came from the name of the folder last read; otherwise it is
    // an earlier folder's (or the placeholder) and says nothing of this one.
    bool EndTimeFromName = false;
    double SamplingFrequency = 0;
    double RecordingInterval = 0;        // period of the level stores, s
    double RecordingIntervalWeather = 0; // the recording interval, at least 1 s
    std::string TempString;              // the last store or value name looked up
    bool ValidFile = true;               // the folder has settings/ and settings/configuration/

    // BasketFileName names a file inside the measurement folder (it need not
    // exist).  Fills Locations; ValidFile tells whether both settings folders
    // exist (a missing one leaves its location empty).
    void ReadLocations(const std::string& BasketFileName);
    // StartTime from the measurement folder's name, and EndTime when the folder
    // has its settings and the name holds an end time (EndTimeFromName); an
    // end before the start lies on the next day.
    void FindTimeStamps();
    // SiteName, SiteInfo and ActiveConfiguration from infos.xml's document
    // element.  An active configuration that is not a plain file name is refused.
    void ReadXMLInfos(pugi::xml_node BasketNode);
    // Store flags, recording interval and the Param, Signals and Misc texts from
    // the configuration's document element.  Nothing changes when it throws.
    void ReadXMLConfiguration(pugi::xml_node BasketNode);
    void ReadXMLProduct(pugi::xml_node node);
    void ReadXMLVersion(pugi::xml_node node);
    void ReadXMLSettings(pugi::xml_node node);
    void ReadStoreLocations(const std::string& folder);
    void ReadSpectralStoreLocations(const std::string& folder);
    void ReadWeatherStoreLocations(const std::string& folder);
    void ReadStoreSizes();

    // Parts of the instrument's files that are not interpreted.
    void Init(pugi::xml_node) {}
    void ReadXMLCalibration(pugi::xml_node) {}
    void ReadXMLCalibrationHistory(pugi::xml_node) {}
    void ReadXMLElectricalCheckHistory(pugi::xml_node) {}
    void ReadXMLSystem(pugi::xml_node) {}
    void ReadXMLSystemLog(pugi::xml_node) {}

    // The paths of settings/infos.xml and of the active configuration's file
    // in the folder last located; EFileError when missing.
    std::string InfosFileName() const;
    std::string ConfigurationFileName() const;
    // Loads an XML file; EFileError when it cannot be read or parsed.
    static void LoadXML(const std::string& fileName, pugi::xml_document& document);
    // Locations, times, infos.xml and the active configuration of a folder.
    void ReadFolder(const std::string& folder);
};

} // namespace snv
