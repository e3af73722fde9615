#include "support/RecordingFakes.h"

namespace snv::test {

RecordingMessageBox::RecordingMessageBox(bool a)
    : answer(a)
{
    installMessageBox(this);
}

RecordingMessageBox::~RecordingMessageBox() { installMessageBox(nullptr); }

RecordingClipboard::RecordingClipboard() { installClipboard(this); }

RecordingClipboard::~RecordingClipboard() { installClipboard(nullptr); }

} // namespace snv::test
