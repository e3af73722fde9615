#include "recordings/MeterStores.h"

#include "core/Helper.h"
#include "core/MessageBox.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace snv {

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t recordBytes = 2 * meterBandCount;

double levelOf(const unsigned char* bytes)
{
    const auto raw = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return static_cast<std::int16_t>(raw) / 100.0;
}

// The count rounded as the stores are sized: halves to even.
std::size_t roundedCount(double value)
{
    return static_cast<std::size_t>(roundHalfEven(value));
}

struct TStoreFile {
    std::ifstream stream;
    std::uintmax_t size = 0;
    std::string error; // "class:message" when it cannot be opened
};

TStoreFile openStore(const std::string& fileName)
{
    TStoreFile file;
    std::error_code ec;
    file.size = std::filesystem::file_size(fileName, ec);
    if (ec) {
        file.error = "EFOpenError:Cannot open file \"" + fileName + "\". " + ec.message();
        return file;
    }
    file.stream.open(fileName, std::ios::binary);
    if (!file.stream)
        file.error = "EFOpenError:Cannot open file \"" + fileName + "\". " + std::strerror(errno);
    return file;
}

const char* const readError = "EReadError:Stream read error";

} // namespace

std::vector<double> ProcessBinaryFile(const std::string& fileName)
{
    std::vector<double> levels;
    TStoreFile file = openStore(fileName);
    if (!file.error.empty()) {
        showMessage("ProcessBinaryFile, cannot read file: " + fileName + " " + file.error);
        return levels;
    }
    const std::size_t n = roundedCount(static_cast<double>(file.size) / 2);
    levels.assign(n, missing);
    std::vector<unsigned char> bytes(2 * n);
    file.stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(file.stream.gcount()) / 2;
    for (std::size_t i = 0; i < got; ++i)
        levels[i] = levelOf(&bytes[2 * i]);
    if (got < n)
        showMessage("ProcessBinaryFile, cannot read file: " + fileName + " " + readError);
    return levels;
}

TSpectralLevelsArray ProcessSpectralBinaryFile(const std::string& fileName)
{
    TSpectralLevelsArray spectra(meterBandCount);
    TStoreFile file = openStore(fileName);
    const std::string failure = "ProcessSpectralBinaryFile, cannot read spectral file: " + fileName + " at " +
                                std::to_string(meterBandCount) + " ";
    if (!file.error.empty()) {
        showMessage(failure + file.error);
        return spectra;
    }
    const std::size_t values = roundedCount(static_cast<double>(file.size) / 2);
    const std::size_t records = roundedCount(static_cast<double>(values) / meterBandCount);
    for (auto& row : spectra)
        row.assign(records, missing);
    std::vector<unsigned char> record(recordBytes);
    for (std::size_t j = 0; j < records; ++j) {
        file.stream.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(recordBytes));
        if (static_cast<std::size_t>(file.stream.gcount()) != recordBytes) {
            showMessage(failure + readError);
            break;
        }
        for (std::size_t i = 0; i < meterBandCount; ++i)
            spectra[i][j] = levelOf(&record[2 * i]);
    }
    return spectra;
}

TDateTime timeOfDayFromToken(std::string_view token)
{
    if (token.size() != 6)
        return 0;
    int digits[6];
    for (std::size_t i = 0; i < 6; ++i) {
        if (token[i] < '0' || token[i] > '9')
            return missing;
        digits[i] = token[i] - '0';
    }
    const int hour = digits[0] * 10 + digits[1];
    const int minute = digits[2] * 10 + digits[3];
    const int second = digits[4] * 10 + digits[5];
    if (hour > 23 || minute > 59 || second > 59)
        return missing;
    return (hour * 3600 + minute * 60 + second) / secsPerDay;
}

} // namespace snv
