#include "recordings/MyAudio.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include <exception>
#include <initializer_list>
#include <span>

namespace snv {

namespace {

void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietJackMessage(const char*) {}

// ALSA and JACK print dozens of lines to standard error while PortAudio
// probes for devices, more so on a machine without a sound card.  JACK comes
// in as a dependency of PortAudio; its setters are looked up at run time so
// that the program does not link JACK itself.  The handlers are the
// libraries' own process-wide settings, so they are set once per process.
void silenceAudioLibraryMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&quietAlsaError);
        using TJackMessageSetter = void (*)(void (*)(const char*));
        for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
            if (void* setter = dlsym(RTLD_DEFAULT, name)) {
                reinterpret_cast<TJackMessageSetter>(setter)(&quietJackMessage);
            }
        }
    });
}

} // namespace

std::string audioErrorText(int error)
{
    return std::string(Pa_GetErrorText(error)) + " (Code:" + std::to_string(error) + ")";
}

TMyAudio::TMyAudio(TEventLog& logTo) : log_(logTo)
{
    TLogScope scope(log_, "create");
    silenceAudioLibraryMessages();
    const PaError error = Pa_Initialize();
    valid = error == paNoError;
    log_.log(&scope, std::string("Created audio object: ") + (valid ? "success" : "failed"));
    if (!valid) {
        log_.log(&scope, std::string("Audio error: ") + Pa_GetErrorText(error));
        return;
    }
    try {
        eventThread_ = std::thread(&TMyAudio::eventLoop, this);
    } catch (...) {
        Pa_Terminate();
        throw;
    }
}

TMyAudio::~TMyAudio()
{
    {
        std::lock_guard lock(mutex_);
        if (paStream.load() != nullptr) {
            closeStreamLocked();
        }
        quit_ = true;
    }
    wakeEventThread();
    if (eventThread_.joinable()) {
        eventThread_.join();
    }
    if (valid) {
        Pa_Terminate();
    }
}

int TMyAudio::outputDevice() const { return Pa_GetDefaultOutputDevice(); }

bool TMyAudio::canPlay() const
{
    return valid && render.nSamples() > 0 && render.maxVal() > 0 && fs > 0;
}

bool TMyAudio::start(std::string& errorMsg)
{
    std::lock_guard lock(mutex_);
    TLogScope scope(log_, "start");
    logAudioThreadEvents();
    // Opening over an open stream would lose it.
    if (paStream.load() != nullptr) {
        stopLocked();
    }
    errorMsg.clear();
    didGetStreamCallback = false;
    render.reset(samples, fadeLength);
    log_.log(&scope, "Start audio (" + std::to_string(render.nSamples()) + " samples)");
    if (!canPlay()) {
        log_.log(&scope, "Cannot start audio stream");
        return false;
    }
    return openStream(errorMsg, scope);
}

bool TMyAudio::openStream(std::string& errorMsg, const TLogScope& scope)
{
    const PaDeviceIndex device = outputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        // What PortAudio itself answers for a device it does not have.
        return failStart(errorMsg, paInvalidDevice, "Cannot open stream: ", scope);
    }
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = 1;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = info->defaultLowOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;

    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, nullptr, &output, fs, paFramesPerBufferUnspecified, paClipOff,
                                  &TMyAudio::paCallback, this);
    if (error != paNoError) {
        return failStart(errorMsg, error, "Cannot open stream: ", scope);
    }
    paStream.store(stream);
    error = Pa_SetStreamFinishedCallback(stream, &TMyAudio::paFinishedCallback);
    if (error != paNoError) {
        failStart(errorMsg, error, "Cannot set stream finished callback: ", scope);
        closeStreamLocked();
        return false;
    }
    error = Pa_StartStream(stream);
    if (error != paNoError) {
        failStart(errorMsg, error, "Cannot start stream: ", scope);
        closeStreamLocked();
        return false;
    }
    return true;
}

bool TMyAudio::failStart(std::string& errorMsg, int error, const char* what, const TLogScope& scope)
{
    errorMsg = audioErrorText(error);
    log_.log(&scope, what + errorMsg);
    return false;
}

void TMyAudio::stop()
{
    std::lock_guard lock(mutex_);
    logAudioThreadEvents();
    stopLocked();
}

void TMyAudio::stopLocked()
{
    TLogScope scope(log_, "stop");
    log_.log(&scope, "Stop audio");
    if (paStream.load() != nullptr) {
        log_.log(&scope, "Closing audio stream");
        closeStreamLocked();
    }
}

void TMyAudio::closeStreamLocked()
{
    // Aborts a stream that is still running and waits for its thread; the
    // result is of no use to anyone.
    Pa_CloseStream(paStream.load());
    paStream.store(nullptr);
    // The notice of the stream just closed (closing raises one) is void.
    finishedPending_.store(false);
    logAudioThreadEvents();
}

void TMyAudio::streamFinished()
{
    TLogScope scope(log_, "streamFinished");
    log_.log(&scope, "Audio stream finished");
    stopLocked();
    if (onFinished) {
        onFinished(*this);
    }
}

void TMyAudio::logAudioThreadEvents()
{
    if (firstCallbackPending_.exchange(false)) {
        log_.log("Processing audio stream");
    }
}

void TMyAudio::wakeEventThread()
{
    wake_.fetch_add(1);
    wake_.notify_one();
}

void TMyAudio::eventLoop()
{
    for (;;) {
        const std::uint32_t seen = wake_.load();
        {
            std::lock_guard lock(mutex_);
            if (quit_) {
                return;
            }
            try {
                logAudioThreadEvents();
                if (finishedPending_.exchange(false) && paStream.load() != nullptr) {
                    streamFinished();
                }
            } catch (const std::exception& e) {
                log_.log(std::string("ERROR: ") + e.what());
            } catch (...) {
                log_.log("ERROR: unknown exception after the audio stream finished");
            }
        }
        wake_.wait(seen);
    }
}

int TMyAudio::paStreamCallback(void* output, unsigned long frameCount)
{
    const std::span<float> out(static_cast<float*>(output), frameCount);
    const TMyAudioRender::TBufferResult buffer = render.render(out, looping.load(std::memory_order_relaxed));
    if (onStreamProgress) {
        onStreamProgress(*this, render.pos(), render.nSamples(), startTime,
                         TMyAudioRender::playbackHeadTime(startTime, render.pos(), fs), buffer.levelDb);
    }
    if (!didGetStreamCallback) {
        didGetStreamCallback = true;
        firstCallbackPending_.store(true);
        wakeEventThread();
    }
    return buffer.complete ? paComplete : paContinue;
}

int TMyAudio::paCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
                         unsigned long, void* userData)
{
    if (userData == nullptr) {
        return paContinue;
    }
    try {
        return static_cast<TMyAudio*>(userData)->paStreamCallback(output, frameCount);
    } catch (...) {
        // An exception must not unwind into PortAudio's thread.
        return paAbort;
    }
}

void TMyAudio::paFinishedCallback(void* userData)
{
    if (userData == nullptr) {
        return;
    }
    auto* player = static_cast<TMyAudio*>(userData);
    player->finishedPending_.store(true);
    player->wakeEventThread();
}

} // namespace snv
