#include "dsp/WeightingFile.h"

#include "core/Errors.h"
#include "core/FileLocations.h"
#include "core/Helper.h"


namespace snv {

namespace {

// Counts the elements of the top-level weightingTable arrays while checking
// the text's syntax, holding nothing of it; stops at the first array found
// longer than the limit.
class TTableCounter final : public nlohmann::json_sax<TJSONValue> {
public:
    bool tooLarge = false;

    bool null() override { return element(); }
    bool boolean(bool) override { return element(); }
    bool number_integer(number_integer_t) override { return element(); }
    bool number_unsigned(number_unsigned_t) override { return element(); }
    bool number_float(number_float_t, const string_t&) override { return element(); }
    bool string(string_t&) override { return element(); }
    bool binary(binary_t&) override { return element(); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        const bool opensTable = depth_ == 1 && keyIsTable_;
        if (!open())
            return false;
        if (opensTable) {
            tableDepth_ = depth_;
            points_ = 0;
        }
        return true;
    }
    bool end_array() override
    {
        if (depth_ == tableDepth_)
            tableDepth_ = 0;
        return close();
    }
    bool key(string_t& name) override
    {
        if (depth_ == 1)
            keyIsTable_ = name == "weightingTable";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A value, or the start of one, at the current depth.
    bool element()
    {
        if (tableDepth_ != 0 && depth_ == tableDepth_ && ++points_ > maxWeightingTablePoints) {
            tooLarge = true;
            return false;
        }
        return true;
    }
    bool open()
    {
        if (!element())
            return false;
        ++depth_;
        return true;
    }
    bool close()
    {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    std::size_t tableDepth_ = 0; // depth inside the table being counted; 0: none
    std::size_t points_ = 0;
    bool keyIsTable_ = false;
};

} // namespace

std::string weightingFileText(const TJSONValue& v)
{
    return TSNVObject::jsonText(v, {.roundTripNumbers = true, .asciiOnly = true});
}

std::optional<TJSONValue> readWeightingJSON(const std::string& fileName)
{
    const std::string text = THelper::readFileToString(fileName);
    TTableCounter counter;
    TJSONValue::sax_parse(text, &counter);
    if (counter.tooLarge)
        throw ETooManyWeightingPoints("The weighting table in " + fileName + " has more than " +
                                      std::to_string(maxWeightingTablePoints) +
                                      " points; a weighting can use at most " +
                                      std::to_string(maxWeightingTablePoints) + ", so the file is not read.");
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
