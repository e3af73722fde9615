#include "core/FormatSettings.h"

namespace snv {

namespace {
TFormatSettings& userSettingsInstance()
{
    static TFormatSettings settings;
    return settings;
}
} // namespace

const TFormatSettings& userFormatSettings() { return userSettingsInstance(); }

void setUserFormatSettings(const TFormatSettings& settings) { userSettingsInstance() = settings; }

} // namespace snv
