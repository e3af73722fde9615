// The INI reader and the settings loader on arbitrary bytes: nothing may
// throw or crash, the written text must read back to itself, and the
// settings read must survive a write and a second read without a problem.
#include "core/IniFile.h"
#include "core/Settings.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace snv;

namespace {

std::string settingsText(const TStoredSettings& settings)
{
    TIniFile ini;
    writeSettings(ini, settings);
    return ini.toText();
}

const std::string& scratchFile()
{
    static const std::string name = snv::fuzz::scratch("ini").file("Sonivel.ini");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const TIniFile ini = TIniFile::fromText(text);
    const std::string written = ini.toText();
    if (TIniFile::fromText(written).toText() != written)
        std::abort();

    TStoredSettings settings;
    readSettings(ini, settings);

    // Writing the settings into the file keeps its other lines and gives a
    // file whose settings read back without a problem.
    TIniFile updated = ini;
    writeSettings(updated, settings);
    TStoredSettings again;
    if (!readSettings(TIniFile::fromText(updated.toText()), again).empty())
        std::abort();
    if (settingsText(again) != settingsText(settings))
        std::abort();

    // The loader itself, from a file: it reports, it never throws.  File
    // calls are slow, so only one input in eight goes through a file.
    if (size % 8 != 0)
        return 0;
    if (std::FILE* f = std::fopen(scratchFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        TProgramSettings program;
        loadSettingsFile(scratchFile(), program);
    }
    return 0;
}
