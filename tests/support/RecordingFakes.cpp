#include "support/RecordingFakes.h"

namespace snv::test {

RecordingMessageBox::RecordingMessageBox(bool a)
    : answer(a)
{
    installMessageBox(this);
}

RecordingMessageBox::~RecordingMessageBox() { installMessageBox(nullptr); }

} // namespace snv::test
