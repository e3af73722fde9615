#include "dsp/WeightingFile.h"

#include "core/Errors.h"
#include "core/FileLocations.h"
#include "core/Helper.h"


namespace snv {

std::string weightingFileText(const TJSONValue& v)
{
    return TSNVObject::jsonText(v, {.roundTripNumbers = true, .asciiOnly = true});
}

std::optional<TJSONValue> readWeightingJSON(const std::string& fileName)
{
    const std::string text = THelper::readFileToString(fileName);
    TJSONValue v = TJSONValue::parse(text, nullptr, false);
    if (v.is_discarded())
        return std::nullopt;
    return v;
}

std::string weightingFilePath(const std::string& folder, const std::string& weightingLabel)
{
    if (weightingLabel.empty() || weightingLabel == "." || weightingLabel == ".."
        || weightingLabel.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        throw EFileError("\"" + weightingLabel + "\" cannot be used as a file name.");
    return joinPath(folder, weightingLabel + std::string(weightingFileExtension));
}

} // namespace snv
