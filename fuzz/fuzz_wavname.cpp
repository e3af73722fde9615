// Recording file names as the program reads them: the recorder id and the
// start time from the name, then a level file named after the recording that
// carries both and is read back into a project.  The time must be a real
// date-time that survives the level file, and the project must find the
// recorder by the id the name gave.
#include "core/MessageBox.h"
#include "core/Tag.h"
#include "recordings/FileDateTime.h"
#include "recordings/Hydrophones.h"
#include "recordings/LevFile.h"
#include "recordings/WAVFileName.h"
#include "FuzzScratch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace snv;

namespace {

class SilentMessages final : public IMessageBox {
public:
    void showMessage(const std::string&) override { ++shown; }
    bool askYesNo(const std::string&) override { return false; }
    int shown = 0;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::unique_ptr<TLevFile> levFileOf(const TWAVInfo& info, const std::string& lvxName)
{
    auto lev = std::make_unique<TLevFile>();
    lev->hydrophoneID = info.hydrophoneID;
    lev->startTime = info.startTime;
    lev->dt = 1;
    lev->LVXFilename = lvxName;
    lev->bands.init(TMedium::Water);
    lev->bands.setMaxBandInd(0);
    lev->data.assign(4, {50, 60});
    return lev;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentMessages messages;
    const std::string path(reinterpret_cast<const char*>(data), size);

    TWAVInfo info;
    info.activeChannel = 3;
    const bool matched = hydrophoneFromFilename(path, info);
    check(info.activeChannel == 0);
    if (!matched) {
        check(info.startTime == nullDate && info.hydrophoneID.empty());
        return 0;
    }
    check(info.hydrophoneID.size() <= TWAVInfo::maxHydrophoneIDLength);
    check(info.hydrophoneID.find_first_of("/\\._") == std::string::npos);
    const TDateTimeParts parts = decodeDateTime(info.startTime);
    check(isValidDateTime(parts) && parts.millisecond == 0);
    check(parseFileDateTime(formatFileDateTime(info.startTime)) == info.startTime);

    // Writing is slow (the file is synced to disk): only now and then.
    if (size % 8 != 0)
        return 0;
    const std::string lvxName =
        fuzz::scratch("wavname").file(std::filesystem::path(path).filename().replace_extension(".lvx").string());
    try {
        levFileOf(info, lvxName)->writeXML(nullptr, "");
    } catch (const std::exception&) {
        return 0; // a name that is no file name here, or an id that is not UTF-8
    }
    THydrophones project;
    const int before = messages.shown;
    std::unique_ptr<TLevFile> back = TLevFile::createFromXML(lvxName, project.tags, messages);
    check(messages.shown == before);
    check(back->startTime == info.startTime && back->dataLength() == 4);
    THydrophone* phone = project.addLevFile(back, messages);
    check(phone != nullptr && phone->count() == 1);
    // XML reads a carriage return as a line feed.
    if (info.hydrophoneID.find('\r') == std::string::npos)
        check(project.phoneMatchingId(info.hydrophoneID) == phone);
    // Before 1899-12-30 date-times do not grow with time: compare instants.
    check(dateTimeToMillis(phone->endTime()) > dateTimeToMillis(phone->startTime()));
    std::error_code ec;
    std::filesystem::remove(lvxName, ec);
    return 0;
}
