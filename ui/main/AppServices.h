#pragma once

namespace snv {

class IClipboard;
class TEventLog;
class TMyAudio;

// What the program makes once at start-up and hands to the windows that need
// it: the event log, the clipboard and the sound card.  The program's entry
// (runSonivel) owns them for the whole run; tests hand in their own.
struct TAppServices {
    TEventLog& log;
    IClipboard& clipboard;
    TMyAudio& audio;
};

} // namespace snv
