#pragma once

#include "support/RecordingFakes.h"

#include "core/EventLog.h"
#include "recordings/MyAudio.h"
#include "ui/main/AppServices.h"

namespace snv::test {

// The program's services for a test: an event log of its own, a clipboard
// that keeps what was copied, and the sound card on that log.  Made once per
// test object, as the program makes them once per run.
struct AppTestServices {
    TEventLog log;
    RecordingClipboard clipboard;
    TMyAudio audio{log};
    TAppServices services{log, clipboard, audio};
};

} // namespace snv::test
