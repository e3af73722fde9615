#include "ui/main/MainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    snv::ui::MainForm mainForm;
    mainForm.show();
    return app.exec();
}
