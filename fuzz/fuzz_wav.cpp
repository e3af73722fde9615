// Reads arbitrary bytes as a WAV file: header, chunks, windows and an excerpt.
#include "core/MessageBox.h"
#include "recordings/WAVReader.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class QuietMessages final : public snv::IMessageBox {
public:
    void showMessage(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
};

const std::string& inputName()
{
    static const std::string name = snv::fuzz::scratch("wav").file("input.wav");
    return name;
}

const std::string& excerptName()
{
    static const std::string name = snv::fuzz::scratch("wav").file("excerpt.wav");
    return name;
}

void writeInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(inputName().c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QuietMessages messages;
    writeInput(data, size);
    const std::string& file = inputName();

    snv::TWAVInfo info;
    if (!snv::TWAVReader::readWAVHeader(file, info))
        return 0;
    (void)info.canHandle();

    snv::TWAVReader reader;
    const int channel = size > 0 ? data[size - 1] % 4 : 0;
    snv::TWAVMeta meta;
    meta.activeChannel = channel;
    if (reader.readWAVInfo(file, &meta, messages)) {
        std::vector<double> buffer;
        reader.setupForReadChunk(file, buffer);
        for (int i = 0; i < 64 && reader.readChunk(buffer); ++i) {
        }
        reader.teardownAfterChunks();
    }

    // Windows are sized by the file's rate: keep them small.
    if (info.fs <= 0 || info.fs > 1000000)
        return 0;
    double fs = 0;
    snv::TWAVReadError error = snv::TWAVReadError::TNone;
    std::vector<std::int16_t> s16;
    snv::TInteger24Array s24;
    std::vector<std::int32_t> s32;
    std::vector<float> sf;
    snv::TWAVReader::selectedSamples16(file, channel - 1, 1, 5, fs, s16, error);
    snv::TWAVReader::selectedSamples24(file, channel - 1, 0, 5, fs, s24, error);
    snv::TWAVReader::selectedSamples32PCM(file, channel, 2, 3, fs, s32, error);
    snv::TWAVReader::selectedSamples32(file, channel, 0, 5, fs, sf, error);
    // Writing is slow (the excerpt is synced to disk): only now and then.
    if (channel == 3)
        snv::TWAVReader::copyWAV(file, excerptName(), 1, 5);
    return 0;
}
