// The level-file and calibration-file readers on arbitrary bytes: nothing may
// throw or crash; a level file that reads must write and read back to the
// same levels and to every tag written, a failed read must leave no levels
// and add no tags, and reading only its tags and calibration shows nothing.
#include "core/MessageBox.h"
#include "core/Tag.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "FuzzScratch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace snv;

namespace {

class SilentMessages final : public IMessageBox {
public:
    void showMessage(const std::string&) override { ++shown; }
    bool askYesNo(const std::string&) override { return false; }
    int shown = 0;
};

const std::string& scratchFolder() { return snv::fuzz::scratch("levfile").path(); }

bool sameLevels(const TLevFile& a, const TLevFile& b)
{
    if (a.data.size() != b.data.size() || a.bandRowCount() != b.bandRowCount())
        return false;
    if (!a.data.empty() && std::memcmp(a.data.data(), b.data.data(), a.data.size() * sizeof(TLeqLpk)) != 0)
        return false;
    for (std::size_t i = 0; i < a.bandRowCount(); ++i) {
        const TBandRow x = a.bandRow(i);
        const TBandRow y = b.bandRow(i);
        if (x.size() != y.size())
            return false;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const double u = x[k];
            const double v = y[k];
            if (std::memcmp(&u, &v, sizeof u) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentMessages messages;
    const std::string input = scratchFolder() + "/input";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    TCalibration calibration;
    calibration.readFromCALFile(input, messages);

    // Whatever the input, the user's work is read without a message.
    const int beforeWork = messages.shown;
    (void)TLevFile::readUserWork(input);
    if (messages.shown != beforeWork)
        std::abort();

    TTagList tags;
    const int before = messages.shown;
    auto lev = TLevFile::createFromXML(input, tags, messages);
    if (messages.shown != before) {
        if (lev->dataLength() != 0 || lev->hasSpectrum() || !tags.empty())
            std::abort();
        return 0;
    }
    if (lev->dataLength() == 0)
        return 0;
    lev->LVXFilename = scratchFolder() + "/again.lvx";
    try {
        lev->writeXML(&tags, "");
    } catch (const std::exception&) {
        return 0;  // texts that are not UTF-8 are refused
    }
    TTagList tags2;
    auto again = TLevFile::createFromXML(lev->LVXFilename, tags2, messages);
    if (messages.shown != before || !sameLevels(*lev, *again))
        std::abort();
    std::size_t written = 0;
    for (const TTag& tag : tags)
        written += lev->meetsTag(tag) ? 1 : 0;
    if (tags2.size() != written)
        std::abort();
    // A file the writer wrote hands on all its work from its head alone.
    const TLevFileUserWorkRead work = TLevFile::readUserWork(lev->LVXFilename);
    if (!work.work || !work.work->whole || work.work->tags.size() != written)
        std::abort();
    return 0;
}
