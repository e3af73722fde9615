// Weighting files on arbitrary bytes: reading never throws or crashes, a
// weighting read writes a file that reads back to the same weighting, its
// gains can be evaluated anywhere, and a folder holding the file loads.
#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "dsp/Weighting.h"
#include "dsp/WeightingFile.h"
#include "dsp/WeightingList.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace snv;

namespace {

class SilentMessages final : public IMessageBox {
public:
    void showMessage(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
};

const std::string& scratchFolder() { return snv::fuzz::scratch("weighting").path(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentMessages messages;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 127)
            c = '?'; // as the file reader hands it over

    const TJSONValue json = TJSONValue::parse(text, nullptr, false);
    if (!json.is_discarded() && json.is_object()) {
        TWeighting w;
        w.updateFromJSON(json);
        for (double f : {-1.0, 0.0, 12.589, 1000.0, 2e5, 1e300})
            (void)(w.weighting(f) + w.exposure(f));

        const std::string written = weightingFileText(w.toJSON());
        TWeighting back;
        back.updateFromJSON(TJSONValue::parse(written));
        if (w.isFormula)
            w.freqAttenList.clear(); // a formula's table is not read
        if (!(back == w))
            std::abort();
        if (weightingFileText(back.toJSON()) != weightingFileText(w.toJSON()))
            std::abort();
    }

    // The folder loader, from a file: one input in eight.
    if (size % 8 != 0)
        return 0;
    const std::string file = scratchFolder() + "/input.snvw";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        TWeightingList list;
        list.loadDefault(TMedium::Water);
        TEventLog log;
        list.loadFromFolder(TMedium::Water, scratchFolder(), log, messages);
        if (list.size() < 7)
            std::abort();
    }
    return 0;
}
