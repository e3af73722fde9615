#pragma once

namespace snv {

class IClipboard;
class IMessageBox;
class IUserDialogs;
class TEventLog;
class TMyAudio;
struct TForms;

// What the program makes once at start-up and hands to the windows that need
// it: the event log, the clipboard, the sound card, the message boxes, the
// modal questions and the references to the listed windows.  The program's
// entry (runSonivel) owns them for the whole run; tests hand in their own.
struct TAppServices {
    TEventLog& log;
    IClipboard& clipboard;
    TMyAudio& audio;
    // Where the windows, panels and commands show messages and ask Yes/No.
    IMessageBox& messages;
    // Modal dialogs, file and folder dialogs and input boxes.
    IUserDialogs& dialogs;
    // The program's listed windows, each set while it exists.
    TForms& forms;
};

} // namespace snv
