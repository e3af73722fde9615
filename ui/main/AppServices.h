#pragma once

namespace snv {

class IClipboard;
class IMessageBox;
class TEventLog;
class TMyAudio;

// What the program makes once at start-up and hands to the windows that need
// it: the event log, the clipboard, the sound card and the message boxes.
// The program's entry (runSonivel) owns them for the whole run; tests hand
// in their own.
struct TAppServices {
    TEventLog& log;
    IClipboard& clipboard;
    TMyAudio& audio;
    // Where the windows, panels and commands show messages and ask Yes/No.
    IMessageBox& messages;
};

} // namespace snv
