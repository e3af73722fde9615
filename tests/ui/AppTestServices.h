#pragma once

#include "support/RecordingFakes.h"

#include "core/EventLog.h"
#include "recordings/MyAudio.h"
#include "ui/main/AppServices.h"

namespace snv::test {

// The program's services for a test: an event log of its own, a clipboard
// that keeps what was copied, the sound card on that log, and message boxes
// that keep what was shown and asked.  Made once per test object, as the
// program makes them once per run.
struct AppTestServices {
    TEventLog log;
    RecordingClipboard clipboard;
    TMyAudio audio{log};
    RecordingMessageBox messages;
    TAppServices services{log, clipboard, audio, messages};

    // What one test saw is forgotten before the next; questions are
    // answered answer.
    void clearMessages(bool answer = false)
    {
        messages.messages.clear();
        messages.errors.clear();
        messages.questions.clear();
        messages.answer = answer;
    }
};

} // namespace snv::test
