#pragma once

class QHBoxLayout;
class QPushButton;

namespace snv {

// The dialogs' button row: right-aligned, OK then Cancel.
QHBoxLayout* okCancelRow(QPushButton* ok, QPushButton* cancel);

} // namespace snv
