/*
 * Reads the meter's binary level stores: flat files of little-endian 16-bit values, one value per
 * record in broadband stores and meterBandCount values per record in third-octave ones. open only
 * sizes a store from its file size and reports a size that is not whole records. read opens the
 * file again on every call and fills a window of any position and length, with NaN wherever no
 * whole record exists or a read fails. The two Process functions read a whole store, and
 * timeOfDayFromToken parses the hhnnss times that audio file names carry.
 */
#include "recordings/MeterStores.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/NotANumber.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace snv {

namespace {

constexpr const char* readError = "EReadError:Stream read error";
// Records read at once: a window of a day's spectra is read in pieces.
constexpr std::int64_t recordsPerRead = 4096;

double levelOfRecord(const unsigned char* bytes)
{
    // Two bytes, low byte first, read as a signed 16-bit count of hundredths: bytes 0x10 0x27 give
    // 10000, that is 100.0, and 0xFF 0xFF give -1, that is -0.01.
    const auto raw = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return static_cast<std::int16_t>(raw) / 100.0;
}

// The count rounded as the stores are sized: halves to even.
std::int64_t roundedCount(double value)
{
    return static_cast<std::int64_t>(roundHalfEven(value));
}

// A descriptor closed when it goes.
class TStoreFileDescriptor {
public:
    explicit TStoreFileDescriptor(int fd) : fd_(fd) {}
    // Closes the descriptor however the scope is left; copying is deleted so the descriptor is
    // closed only once.
    ~TStoreFileDescriptor() { ::close(fd_); }
    TStoreFileDescriptor(const TStoreFileDescriptor&) = delete;
    TStoreFileDescriptor& operator=(const TStoreFileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads exactly size bytes at offset; false at the end of the file or on an error.
bool readAt(int fd, unsigned char* bytes, std::size_t size, std::int64_t offset)
{
    while (size > 0) {
        // pread keeps no file position, so each call names its offset. A short read advances and
        // continues, an interrupted one retries, and zero bytes or another error return false.
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

std::int64_t recordBytes(TMeterStore::TKind kind)
{
    // Two bytes per value; a third-octave record holds meterBandCount values.
    return kind == TMeterStore::TKind::Broadband ? 2 : 2 * meterBandCount;
}

} // namespace

TMeterStore TMeterStore::holdingNothing(const std::string& fileName, TKind kind)
{
    TMeterStore store;
    store.fileName_ = fileName;
    store.kind_ = kind;
    return store;
}

TMeterStore TMeterStore::open(const std::string& fileName, TKind kind, IMessageBox& messages)
{
    TMeterStore store = holdingNothing(fileName, kind);
    struct stat info {};
    try {
        // The descriptor lives only for the size query and is closed on leaving the try; read
        // opens the file again.
        const TStoreFileDescriptor fd(openRegularFile(fileName));
        if (::fstat(fd.get(), &info) != 0)
            throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    } catch (const EFileError& e) {
        messages.showError(store.failureMessage("EFOpenError:" + std::string(e.what())));
        return store;
    }
    const auto size = static_cast<std::int64_t>(info.st_size);
    // Counts round half to even: a 7-byte broadband file gives 3.5 values, rounded to 4 records,
    // while only 3 are whole, so the shortfall is reported.
    const std::int64_t values = roundedCount(static_cast<double>(size) / 2);
    store.records_ = kind == TKind::Broadband ? values : roundedCount(static_cast<double>(values) / meterBandCount);
    // Reads stop at wholeRecords_, so a record counted beyond it reads as NaN.
    store.wholeRecords_ = size / recordBytes(kind);
    if (store.records_ > store.wholeRecords_)
        messages.showError(store.failureMessage(readError));
    return store;
}

std::string TMeterStore::failureMessage(const std::string& error) const
{
    if (kind_ == TKind::Broadband)
        return "ProcessBinaryFile, cannot read file: " + fileName_ + " " + error;
    return "ProcessSpectralBinaryFile, cannot read spectral file: " + fileName_ + " at " +
           std::to_string(meterBandCount) + " " + error;
}

std::vector<std::vector<double>> TMeterStore::read(std::int64_t first, std::int64_t count,
                                                   IMessageBox& messages) const
{
    const auto width = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(valuesPerRecord()));
    for (std::vector<double>& row : rows)
        row.assign(width, nan);
    // Only records 0 .. wholeRecords_ - 1 are read, and the rest of the window stays NaN. Example:
    // first -3, count 10 and 100 whole records read records 0 .. 6 into positions 3 .. 9.
    const std::int64_t from = std::clamp<std::int64_t>(first, 0, wholeRecords_);
    const std::int64_t to = std::clamp<std::int64_t>(first + static_cast<std::int64_t>(width), 0, wholeRecords_);
    if (from >= to)
        return rows;
    int fd = -1;
    try {
        fd = openRegularFile(fileName_);
    } catch (const EFileError& e) {
        messages.showError(failureMessage("EFOpenError:" + std::string(e.what())));
        return rows;
    }
    const TStoreFileDescriptor closing(fd);
    const std::int64_t bytesPerRecord = recordBytes(kind_);
    // The buffer holds at most recordsPerRead records, however long the window.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min(recordsPerRead, to - from) * bytesPerRecord));
    for (std::int64_t r = from; r < to; r += recordsPerRead) {
        const std::int64_t n = std::min(recordsPerRead, to - r);
        if (!readAt(fd, bytes.data(), static_cast<std::size_t>(n * bytesPerRecord), r * bytesPerRecord)) {
            // A failed piece ends reading: what was read stays, and the rest of the window stays
            // NaN.
            messages.showError(failureMessage(readError));
            break;
        }
        for (std::size_t v = 0; v < rows.size(); ++v) {
            // The offset is taken from first, not from, so a window starting before record 0 keeps
            // its leading NaNs.
            double* out = rows[v].data() + (r - first);
            // Value v of a record starts 2v bytes into it, and stepping by bytesPerRecord takes
            // the same value from each following record.
            const unsigned char* in = bytes.data() + 2 * v;
            for (std::int64_t k = 0; k < n; ++k)
                out[k] = levelOfRecord(in + k * bytesPerRecord);
        }
    }
    return rows;
}

std::vector<double> ProcessBinaryFile(const std::string& fileName, IMessageBox& messages)
{
    const TMeterStore store = TMeterStore::open(fileName, TMeterStore::TKind::Broadband, messages);
    return std::move(store.read(0, store.records(), messages).front());
}

TSpectralLevelsArray ProcessSpectralBinaryFile(const std::string& fileName, IMessageBox& messages)
{
    const TMeterStore store = TMeterStore::open(fileName, TMeterStore::TKind::ThirdOctave, messages);
    return store.read(0, store.records(), messages);
}

TDateTime timeOfDayFromToken(std::string_view token)
{
    // A token that is not six characters long gives midnight, not NaN. Only a non-digit, or an
    // hour, minute or second out of range, gives NaN.
    if (token.size() != 6)
        return 0;
    int digits[6];
    for (std::size_t i = 0; i < 6; ++i) {
        if (token[i] < '0' || token[i] > '9')
            return nan;
        digits[i] = token[i] - '0';
    }
    const int hour = digits[0] * 10 + digits[1];
    const int minute = digits[2] * 10 + digits[3];
    const int second = digits[4] * 10 + digits[5];
    if (hour > 23 || minute > 59 || second > 59)
        return nan;
    // Seconds of the day over secsPerDay, as a fraction of a day: "013000" is 5400 seconds.
    return (hour * 3600 + minute * 60 + second) / secsPerDay;
}

} // namespace snv
