#include "ui/main/MainForm.h"

namespace snv::ui {

MainForm::MainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Sonivel"));
    resize(1280, 800);
}

} // namespace snv::ui
