#include "recordings/DuoFile.h"

#include "core/Errors.h"
#include "recordings/FolderEntry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace snv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeBytes;

// Day numbers counted by hand from 1899-12-30 (the spreadsheet serial dates):
// 2019-01-01 is day 43466, so 2019-03-12 is 43466 + 31 + 28 + 11.
constexpr double day20190312 = 43536;
constexpr double day20191231 = 43466 + 364;
constexpr double oneSecond = 1.0 / 86400;
constexpr double tolerance = 1e-9; // far below a millisecond (1.16e-8 days)

std::string dataFolder(const std::string& name) { return snv::test::testDataFile("duo", name); }

pugi::xml_document parse(const std::string& xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    return doc;
}

std::string configurationXML(const std::string& store, const std::string& interval = "1")
{
    return "<Configuration><Store>" + store + "</Store><Param><RecordingInterval>" + interval
         + "</RecordingInterval></Param></Configuration>";
}

// A measurement folder in dir with the given name, with or without settings.
std::string makeFolder(const TempDir& dir, const std::string& name, bool withSettings)
{
    const fs::path folder = dir.path() / name;
    fs::create_directories(withSettings ? folder / "settings" / "configuration" : folder);
    return folder.string();
}

TEST(DuoFileTest, ReadsAMeasurementFolder)
{
    const std::string folder = dataFolder("20190312_220000_063000");
    TDuoFile duo;
    duo.ReadFolder(folder);

    EXPECT_TRUE(duo.ValidFile);
    EXPECT_EQ(duo.Locations[0], folder);
    EXPECT_EQ(duo.Locations[1], folder + "/settings");
    EXPECT_EQ(duo.Locations[2], folder + "/settings/configuration");
    EXPECT_EQ(duo.Locations[3], folder + "/Weather");
    EXPECT_NEAR(duo.StartTime, day20190312 + 22.0 / 24, tolerance);
    EXPECT_NEAR(duo.EndTime, day20190312 + 1 + 6.5 / 24, tolerance);
    EXPECT_EQ(duo.SiteName, "Harbour");
    EXPECT_EQ(duo.SiteInfo, "North pier, 2 m above the quay");
    EXPECT_EQ(duo.ActiveConfiguration, "Config1");

    for (std::size_t i = 0; i < duo.Store.size(); ++i) {
        const auto s = static_cast<ACOEMStore>(i);
        const bool enabled = s == ACOEMStore::LAeq || s == ACOEMStore::LZeq || s == ACOEMStore::LZPeak;
        EXPECT_EQ(duo.Store[s], enabled) << ACOEMStoreNames[i];
    }
    EXPECT_TRUE(duo.WeatherStore[ACOEMWeatherStore::AirTemperature]);
    EXPECT_FALSE(duo.WeatherStore[ACOEMWeatherStore::WindSpeed]);
    for (bool enabled : duo.SpectralStore)
        EXPECT_TRUE(enabled);
    EXPECT_EQ(duo.Param[ACOEMParam::RecordingInterval], "0.125");
    EXPECT_EQ(duo.RecordingInterval, 0.125);
    EXPECT_EQ(duo.RecordingIntervalWeather, 1.0);
    EXPECT_EQ(duo.Signals[ACOEMSignals::SamplingFrequency], "51200");
    EXPECT_EQ(duo.SamplingFrequency, 0.0); // the configuration's text is not converted
    EXPECT_EQ(duo.Misc[ACOEMMisc::HighPassFilter], "10 Hz");
    EXPECT_EQ(duo.Misc[ACOEMMisc::InternalMicroCorrection], "On");
    EXPECT_EQ(duo.Misc[ACOEMMisc::NoiseCone], "Off");

    // Store files: LCeq.bid exists but its store is disabled; LZpeak.bid
    // differs in letter case from the store's name.
    duo.ReadStoreLocations(duo.Locations[0]);
    duo.ReadStoreSizes();
    EXPECT_EQ(duo.StoreLocations[ACOEMStore::LAeq], folder + "/LAeq.bid");
    EXPECT_EQ(duo.StoreLocations[ACOEMStore::LZeq], folder + "/LZeq.bid");
    EXPECT_EQ(duo.StoreLocations[ACOEMStore::LZPeak], folder + "/LZpeak.bid");
    EXPECT_EQ(duo.StoreLocations[ACOEMStore::LCeq], "");
    EXPECT_EQ(duo.StoreSizes[ACOEMStore::LAeq], 2);
    EXPECT_EQ(duo.StoreSizes[ACOEMStore::LZeq], 4);
    EXPECT_EQ(duo.StoreSizes[ACOEMStore::LCeq], 0);

    duo.ReadWeatherStoreLocations(duo.Locations[3]);
    EXPECT_EQ(duo.WeatherStoreLocations[ACOEMWeatherStore::AirTemperature], folder + "/Weather/AirTemperature.bid");
    EXPECT_EQ(duo.WeatherStoreLocations[ACOEMWeatherStore::WindSpeed], "");

    // No spectral store file exists: every spectral store is switched off.
    duo.ReadSpectralStoreLocations(duo.Locations[0]);
    for (std::size_t k = 0; k < duo.SpectralStore.size(); ++k) {
        EXPECT_FALSE(duo.SpectralStore[k]);
        EXPECT_EQ(duo.SpectralStoreLocations[k], "");
    }
}

TEST(DuoFileTest, FindsNamesIgnoringLetterCase)
{
    const std::string folder = dataFolder("20190313_080000");
    TDuoFile duo;
    duo.ReadFolder(folder);

    EXPECT_TRUE(duo.ValidFile);
    EXPECT_EQ(duo.Locations[1], folder + "/SETTINGS");
    EXPECT_EQ(duo.Locations[2], folder + "/SETTINGS/CONFIGURATION");
    EXPECT_EQ(duo.Locations[3], "");
    EXPECT_EQ(duo.InfosFileName(), folder + "/SETTINGS/Infos.XML");
    EXPECT_EQ(duo.ConfigurationFileName(), folder + "/SETTINGS/CONFIGURATION/config2.XML");
    EXPECT_EQ(duo.ActiveConfiguration, "Config2");
    EXPECT_EQ(duo.RecordingInterval, 1.0);
    EXPECT_NEAR(duo.StartTime, day20190312 + 1 + 8.0 / 24, tolerance);
    EXPECT_EQ(duo.EndTime, 1.5); // the name holds no end time

    duo.ReadStoreLocations(duo.Locations[0]);
    duo.ReadStoreSizes();
    EXPECT_EQ(duo.StoreLocations[ACOEMStore::LZeq], folder + "/lzeq.BID");
    EXPECT_EQ(duo.StoreSizes[ACOEMStore::LZeq], 2);
}

TEST(DuoFileTest, AmbiguousNamesPreferTheExactSpelling)
{
    TempDir dir;
    fs::create_directories(dir.path() / "SETTINGS");
    fs::create_directories(dir.path() / "Settings");
    writeBytes(dir.file("settings"), "a file, not a folder");
    const TFolderListing listing(dir.path().string());

    EXPECT_EQ(listing.find("Settings", TEntryKind::Directory), "Settings");
    EXPECT_EQ(listing.find("settings", TEntryKind::Directory), "SETTINGS"); // first in byte order
    EXPECT_EQ(listing.find("SETTINGS", TEntryKind::RegularFile), "settings");
    EXPECT_FALSE(listing.find("setting", TEntryKind::Directory));
    EXPECT_FALSE(TFolderListing(dir.file("missing")).find("x", TEntryKind::RegularFile));
}

TEST(DuoFileTest, TimesComeFromTheFolderName)
{
    struct Case {
        const char* name;
        bool withSettings;
        double start;
        double end; // 1.5: left as it was
    };
    const double noon = day20190312 + 0.5;
    for (const Case& c : std::initializer_list<Case>{
             {"20190312_120000", true, noon, 1.5},
             {"20190312_120000_130000", true, noon, day20190312 + 13.0 / 24},
             {"20190312_120000_130000", false, noon, 1.5},
             {"20190312_220000_063000", true, day20190312 + 22.0 / 24, day20190312 + 1 + 6.5 / 24},
             {"20191231-235959x000001", true, day20191231 + 1 - oneSecond, day20191231 + 1 + oneSecond},
             {"20190312_120000_120000", true, noon, noon},
             {"20190312_120000_130000_site B", true, noon, day20190312 + 13.0 / 24}}) {
        TempDir dir;
        const std::string folder = makeFolder(dir, c.name, c.withSettings);
        TDuoFile duo;
        duo.ReadLocations(folder + "/dummy.cmg");
        duo.FindTimeStamps();
        EXPECT_EQ(duo.ValidFile, c.withSettings) << c.name;
        EXPECT_NEAR(duo.StartTime, c.start, tolerance) << c.name;
        EXPECT_NEAR(duo.EndTime, c.end, tolerance) << c.name;
    }
}

TEST(DuoFileTest, MalformedFolderNamesAreConversionErrors)
{
    for (const char* name : {"x", "2019031_120000", "20190312_12000", "2019X312_120000", "20190312_1200a0",
                             "20190230_120000", "20190312_250000", "20190312_126000", "00000312_120000",
                             "20190312_120000_", "20190312_120000_1300", "20190312_120000_13000x",
                             "20190312_120000_240000", "+2019312_120000"}) {
        TempDir dir;
        const std::string folder = makeFolder(dir, name, true);
        TDuoFile duo;
        duo.ReadLocations(folder + "/dummy.cmg");
        EXPECT_THROW(duo.FindTimeStamps(), EConvertError) << name;
        EXPECT_EQ(duo.StartTime, 1.0) << name;
        EXPECT_EQ(duo.EndTime, 1.5) << name;
    }
}

TEST(DuoFileTest, StoreFlagsAcceptNumbersAndBooleanWords)
{
    struct Case {
        const char* text;
        bool value;
    };
    for (const Case& c : std::initializer_list<Case>{{"1", true}, {"0", false}, {"-1", true}, {"0.0", false},
                                                     {"2.5", true}, {"0,5", true}, {" 1 ", true}, {"1e-300", true},
                                                     {"True", true}, {"tRUE", true}, {"FALSE", false},
                                                     {"false", false}}) {
        for (bool before : {false, true}) {
            TDuoFile duo;
            duo.Store[ACOEMStore::LZeq] = before;
            duo.WeatherStore[ACOEMWeatherStore::RainIntensity] = before;
            const std::string text = c.text;
            duo.ReadXMLConfiguration(
                parse(configurationXML("<LZeq>" + text + "</LZeq><RainIntensity>" + text + "</RainIntensity>"))
                    .document_element());
            EXPECT_EQ(duo.Store[ACOEMStore::LZeq], c.value) << c.text;
            EXPECT_EQ(duo.WeatherStore[ACOEMWeatherStore::RainIntensity], c.value) << c.text;
        }
    }
}

TEST(DuoFileTest, ABadValueLeavesTheReaderAsItWas)
{
    const std::vector<std::string> badConfigurations{
        configurationXML("<LZeq>yes</LZeq>"),       configurationXML("<LZeq></LZeq>"),
        configurationXML("<LZeq>T</LZeq>"),         configurationXML("<LZeq>1x</LZeq>"),
        configurationXML("<LZeq>NaN</LZeq>"),       configurationXML("<WindSpeed>on</WindSpeed>"),
        configurationXML("", "0,125"),              configurationXML("", ""),
        configurationXML("", "abc"),                configurationXML("", "1e999"),
        configurationXML("", "NAN"),                configurationXML("", "0.1.2"),
        "<Configuration><Store><LAeq>1</LAeq></Store></Configuration>", // no interval at all
    };
    for (const std::string& xml : badConfigurations) {
        TDuoFile duo;
        duo.Store[ACOEMStore::LZeq] = true;
        duo.Misc[ACOEMMisc::NoiseCone] = "Off";
        EXPECT_THROW(duo.ReadXMLConfiguration(parse(xml + "").document_element()), EConvertError) << xml;
        EXPECT_TRUE(duo.Store[ACOEMStore::LZeq]) << xml;
        EXPECT_FALSE(duo.Store[ACOEMStore::LAeq]) << xml;
        EXPECT_FALSE(duo.SpectralStore[ACOEMSpectralStore::OctLeq3]) << xml;
        EXPECT_EQ(duo.Param[ACOEMParam::RecordingInterval], "") << xml;
        EXPECT_EQ(duo.RecordingInterval, 0.0) << xml;
        EXPECT_EQ(duo.Misc[ACOEMMisc::NoiseCone], "Off") << xml;
    }
}

TEST(DuoFileTest, OnlyTheStoresNamedChange)
{
    TDuoFile duo;
    duo.Store.fill(true);
    duo.WeatherStore.fill(true);
    duo.ReadXMLConfiguration(parse(configurationXML("<LZeq>1</LZeq><LAeq>False</LAeq><lzpeak>0</lzpeak>"
                                                    "<Other><LCeq>0</LCeq></Other>"))
                                 .document_element());
    for (std::size_t i = 0; i < duo.Store.size(); ++i)
        EXPECT_EQ(duo.Store[i], static_cast<ACOEMStore>(i) != ACOEMStore::LAeq) << ACOEMStoreNames[i];
    for (bool enabled : duo.WeatherStore)
        EXPECT_TRUE(enabled);
}

TEST(DuoFileTest, RecordingIntervalIsReadWhateverTheLocale)
{
    struct Case {
        const char* text;
        double interval;
        double weather;
    };
    const char* const commaLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (commaLocale) {
        EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
    }
    for (const Case& c : std::initializer_list<Case>{
             {"0.125", 0.125, 1}, {"2", 2, 2}, {" 0.5 ", 0.5, 1}, {"1e1", 10, 10}, {"1.0", 1, 1}, {"0", 0, 1}}) {
        TDuoFile duo;
        duo.ReadXMLConfiguration(parse(configurationXML("", c.text)).document_element());
        EXPECT_EQ(duo.RecordingInterval, c.interval) << c.text;
        EXPECT_EQ(duo.RecordingIntervalWeather, c.weather) << c.text;
    }
    TDuoFile duo;
    duo.ReadXMLSettings(parse("<Settings><Signals><SamplingFrequency>51200.5</SamplingFrequency></Signals></Settings>")
                            .document_element());
    EXPECT_EQ(duo.SamplingFrequency, 51200.5);
    std::setlocale(LC_ALL, "C");
    if (!commaLocale)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed; checked in the C locale only";
}

TEST(DuoFileTest, ASecondFolderKeepsValuesItDoesNotHave)
{
    TDuoFile duo;
    duo.ReadFolder(dataFolder("20190312_220000_063000"));
    duo.ReadFolder(dataFolder("20190313_080000"));

    EXPECT_EQ(duo.SiteName, "Harbour");
    EXPECT_EQ(duo.SiteInfo, "Same site, second day");
    EXPECT_EQ(duo.ActiveConfiguration, "Config2");
    EXPECT_TRUE(duo.Store[ACOEMStore::LAeq]); // not named by the second configuration
    EXPECT_EQ(duo.RecordingInterval, 1.0);
    EXPECT_NEAR(duo.EndTime, day20190312 + 1 + 6.5 / 24, tolerance);

    // A folder without settings does not inherit the previous folder's.
    TempDir dir;
    const std::string bare = makeFolder(dir, "20190315_000000", false);
    EXPECT_THROW(duo.ReadFolder(bare), EFileError);
    EXPECT_FALSE(duo.ValidFile);
    EXPECT_EQ(duo.Locations[0], bare);
    EXPECT_EQ(duo.Locations[1], "");
    EXPECT_EQ(duo.Locations[2], "");
    EXPECT_NEAR(duo.StartTime, day20190312 + 3, tolerance);
    EXPECT_EQ(duo.SiteName, "Harbour");
}

TEST(DuoFileTest, InfosFieldsChangeOnlyWhenPresent)
{
    TDuoFile duo;
    duo.SiteName = "A";
    duo.SiteInfo = "B";
    duo.ActiveConfiguration = "C";
    duo.ReadXMLInfos(parse("<Infos><SiteInformation>info</SiteInformation></Infos>").document_element());
    EXPECT_EQ(duo.SiteName, "A");
    EXPECT_EQ(duo.SiteInfo, "info");
    EXPECT_EQ(duo.ActiveConfiguration, "C");
    duo.ReadXMLInfos(parse("<Infos><ActiveConfiguration>Cfg 2</ActiveConfiguration><SiteName>S</SiteName></Infos>")
                         .document_element());
    EXPECT_EQ(duo.SiteName, "S");
    EXPECT_EQ(duo.SiteInfo, "info");
    EXPECT_EQ(duo.ActiveConfiguration, "Cfg 2");

    duo.ReadXMLProduct(parse("<Product><Serial>10452</Serial></Product>").document_element());
    duo.ReadXMLVersion(parse("<Version><Product>DUO</Product></Version>").document_element());
    EXPECT_EQ(duo.SerialNumber, "10452");
    EXPECT_EQ(duo.Product, "DUO");
}

TEST(DuoFileTest, ConfigurationNamesCannotLeaveTheFolder)
{
    for (const char* name : {"../x", "..", ".", "/etc/passwd", "a/b", "a\\b", "..\\..\\x", "", "x\ny"}) {
        TDuoFile duo;
        duo.ActiveConfiguration = "Config1";
        pugi::xml_document doc;
        auto root = doc.append_child("Infos");
        root.append_child("SiteName").text().set("S");
        root.append_child("ActiveConfiguration").text().set(name);
        EXPECT_THROW(duo.ReadXMLInfos(root), EConvertError) << name;
        EXPECT_EQ(duo.ActiveConfiguration, "Config1") << name;
        EXPECT_EQ(duo.SiteName, "") << name;
    }

    // The fixture's infos.xml points at another folder's configuration.
    TDuoFile duo;
    const std::string folder = dataFolder("20190314_120000_130000");
    EXPECT_THROW(duo.ReadFolder(folder), EConvertError);
    EXPECT_EQ(duo.ActiveConfiguration, "");
    duo.ActiveConfiguration = "../../20190312_220000_063000/settings/configuration/Config1";
    EXPECT_THROW(duo.ConfigurationFileName(), EFileError);
    duo.ActiveConfiguration = "Config1";
    EXPECT_EQ(duo.ConfigurationFileName(), folder + "/settings/configuration/Config1.xml");
}

TEST(DuoFileTest, MissingOrBrokenFilesAreFileErrors)
{
    TempDir dir;
    const std::string folder = makeFolder(dir, "20190312_120000", true);
    TDuoFile duo;
    try {
        duo.ReadFolder(folder);
        ADD_FAILURE() << "no infos.xml";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("infos.xml"), std::string::npos) << e.what();
    }

    writeBytes(folder + "/settings/infos.xml", "<Infos><ActiveConfiguration>Cfg</ActiveConfiguration>");
    try {
        duo.ReadFolder(folder);
        ADD_FAILURE() << "truncated infos.xml";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(folder + "/settings/infos.xml"), std::string::npos) << e.what();
    }

    writeBytes(folder + "/settings/infos.xml", "<Infos><ActiveConfiguration>Cfg</ActiveConfiguration></Infos>");
    try {
        duo.ReadFolder(folder);
        ADD_FAILURE() << "no Cfg.xml";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Cfg.xml"), std::string::npos) << e.what();
    }

    writeBytes(folder + "/settings/configuration/Cfg.xml", "");
    EXPECT_THROW(duo.ReadFolder(folder), EFileError);
    writeBytes(folder + "/settings/configuration/Cfg.xml", configurationXML("<LZeq>1</LZeq>", "0.5"));
    duo.ReadFolder(folder);
    EXPECT_TRUE(duo.Store[ACOEMStore::LZeq]);
    EXPECT_EQ(duo.RecordingInterval, 0.5);

    // Settings without their configuration folder.
    const std::string half = dir.file("20190312_130000");
    fs::create_directories(half + "/settings");
    TDuoFile other;
    other.ReadLocations(half + "/dummy.cmg");
    EXPECT_FALSE(other.ValidFile);
    EXPECT_EQ(other.Locations[1], half + "/settings");
    EXPECT_EQ(other.Locations[2], "");
    EXPECT_THROW(other.ConfigurationFileName(), EFileError);
}

} // namespace
} // namespace snv
