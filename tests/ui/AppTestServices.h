#pragma once

#include "FakeUserDialogs.h"
#include "support/RecordingFakes.h"

#include "core/EventLog.h"
#include "recordings/MyAudio.h"
#include "ui/kit/Forms.h"
#include "ui/main/AppServices.h"

namespace snv::test {

// The program's services for a test: an event log of its own, a clipboard
// that keeps what was copied, the sound card on that log, message boxes
// that keep what was shown and asked, dialogs that answer from the test's
// queues, and the listed windows the test sets.  Made once per test object,
// as the program makes them once per run.
struct AppTestServices {
    TEventLog log;
    RecordingClipboard clipboard;
    TMyAudio audio{log};
    RecordingMessageBox messages;
    FakeUserDialogs dialogs;
    TForms forms;
    TAppServices services{log, clipboard, audio, messages, dialogs, forms};

    // The dialogs with nothing queued or asked yet.
    FakeUserDialogs& freshDialogs()
    {
        dialogs.clear();
        return dialogs;
    }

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
