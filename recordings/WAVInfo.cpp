#include "recordings/WAVInfo.h"

namespace snv {

void TWAVInfo::clear()
{
    fs = -1;
    bits = -1;
    channels = -1;
    audioFormat = 0;
    nSamples = 0;
    dataSize = 0;
}

bool TWAVInfo::canHandle() const
{
    if (audioFormat == static_cast<int>(TWAVAudioFormat::PCM))
        return bits == 16 || bits == 24 || bits == 32;
    return audioFormat == static_cast<int>(TWAVAudioFormat::IEEE754Float) && bits == 32;
}

} // namespace snv
