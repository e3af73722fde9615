#include "ui/dialogs/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace snv {

QHBoxLayout* okCancelRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace snv
