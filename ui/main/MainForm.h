#pragma once

#include <QMainWindow>

namespace snv::ui {

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
};

} // namespace snv::ui
