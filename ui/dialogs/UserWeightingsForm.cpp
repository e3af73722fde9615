/*
 * Builds the weighting editor's window: name, category, unit and description fields, a tab control
 * with a formula page and a table page that each carry two frequency charts, and Import, Save and
 * Save As buttons. The constructor must run buildControls before connectHandlers, because
 * connecting needs every control to exist. connectHandlers routes each control's change signal to
 * the editor's handlers, most of them wrapped in guarded. showEvent hands over to FormShow at
 * every showing, and an event filter on the unit box shows the unit hint while the mouse is over
 * that box.
 */
#include "ui/dialogs/UserWeightingsForm.h"

#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/ExactNumberBox.h"
#include "ui/dialogs/FrequencyChart.h"
#include "ui/kit/SonivelApplication.h"

#include <qcustomplot.h>

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace snv {

namespace {

// Both bounds of every parameter box and of the threshold box: -1,000,000 to 1,000,000.
constexpr double parameterLimit = 1000000;

// With keyboard tracking off, valueChanged fires when an edit is committed (Enter or leaving the
// box) or an arrow steps the value, not at each keystroke, so the charts are not redrawn for
// half-typed numbers such as "1." or "-".
QDoubleSpinBox* parameterBox(QWidget* parent, const QString& suffix = {})
{
    auto* box = new TExactNumberBox(parent);
    box->setRange(-parameterLimit, parameterLimit);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    box->setMinimumWidth(110);
    return box;
}

QCustomPlot* frequencyChart(QWidget* parent, const QString& title)
{
    auto* chart = new QCustomPlot(parent);
    setFrequencyChartStyle(*chart, title);
    chart->setMinimumSize(300, 220);
    return chart;
}

// The marine-mammal auditory function as it is written in the NOAA memorandum.
QString formulaText()
{
    // HTML for a QLabel set to RichText in buildFormulaPage; sub and sup tags give the subscripts
    // and powers.
    return QStringLiteral(
        "<p style='font-size:13px'>W(f) = C + 10 log<sub>10</sub> "
        "<span style='font-size:16px'>{</span> "
        "(f/f<sub>1</sub>)<sup>2a</sup> / "
        "( [1 + (f/f<sub>1</sub>)<sup>2</sup>]<sup>a</sup> "
        "[1 + (f/f<sub>2</sub>)<sup>2</sup>]<sup>b</sup> ) "
        "<span style='font-size:16px'>}</span></p>"
        "<p>f, f<sub>1</sub> and f<sub>2</sub> in kHz</p>");
}

} // namespace

// Listing the window hints replaces Qt's defaults, so the title bar carries only the system menu
// and the close button.
TUserWeightingsForm::TUserWeightingsForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      messages_(messages), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Create New User Defined Weighting"));
    buildControls();
    connectHandlers();
    resize(940, 700);
    // Pairs each control with its field's name; names given here must match the member names, as
    // the header promises.
    nameControls({{edWeightLabel, "edWeightLabel"}, {edCategory, "edCategory"}, {edUnitName, "edUnitName"},
                  {cpUnitNameHint, "cpUnitNameHint"}, {mmDescription, "mmDescription"},
                  {tcInputMethod, "tcInputMethod"}, {tiFormula, "tiFormula"}, {tiTabular, "tiTabular"},
                  {lyNOAAEqu, "lyNOAAEqu"}, {nbParam_a, "nbParam_a"}, {nbParam_b, "nbParam_b"},
                  {nbParam_f1, "nbParam_f1"}, {nbParam_f2, "nbParam_f2"}, {nbParam_C, "nbParam_C"},
                  {nbParam_K, "nbParam_K"}, {lbCalcWarning, "lbCalcWarning"},
                  {chAttenPlotFormula, "chAttenPlotFormula"}, {chExpFuncFormula, "chExpFuncFormula"},
                  {psAudWeight, "psAudWeight"}, {psExposure, "psExposure"}, {sgTabularDef, "sgTabularDef"},
                  {lbExpOffset, "lbExpOffset"}, {nbExpGain, "nbExpGain"}, {chAttenPlotTabular, "chAttenPlotTabular"},
                  {chExpFuncTabular, "chExpFuncTabular"}, {psAttenPlotTabular, "psAttenPlotTabular"},
                  {psExpFuncTabular, "psExpFuncTabular"}, {btSave, "btSave"}, {btSaveAs, "btSaveAs"},
                  {btImport, "btImport"}});
}

void TUserWeightingsForm::buildControls()
{
    // The order of addTab fixes the indices: the formula page becomes 0 (formulaPage) and the
    // table page 1 (tablePage), which FormShow and tcInputMethodChange use.
    tcInputMethod = new QTabWidget(this);
    tiFormula = buildFormulaPage();
    tiTabular = buildTablePage();
    tcInputMethod->addTab(tiFormula, QStringLiteral("Formula Definition"));
    tcInputMethod->addTab(tiTabular, QStringLiteral("Tabular Definition"));

    btSave = new QPushButton(QStringLiteral("Save"), this);
    btSaveAs = new QPushButton(QStringLiteral("Save As..."), this);
    btImport = new QPushButton(QStringLiteral("Import"), this);
    // With autoDefault off, pressing Enter in a field or a parameter box does not click Save or
    // Import.
    for (QPushButton* button : {btSave, btSaveAs, btImport})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btImport);
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btSaveAs);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTextFields());
    layout->addWidget(tcInputMethod, 1);
    layout->addLayout(buttons);

    // The hint is a child of the dialog but in no layout, so it floats over the other controls
    // wherever showUnitHint moves it; adjustSize gives it the width that centring needs.
    cpUnitNameHint = new QLabel(QStringLiteral("Unit Name (eg dBM)"), this);
    cpUnitNameHint->setFrameShape(QFrame::Box);
    cpUnitNameHint->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; padding: 3px; }"));
    cpUnitNameHint->adjustSize();
    cpUnitNameHint->hide();
}

QWidget* TUserWeightingsForm::buildTextFields()
{
    auto* fields = new QWidget(this);
    edWeightLabel = new QLineEdit(fields);
    edCategory = new QLineEdit(fields);
    edUnitName = new QLineEdit(fields);
    // Lets eventFilter see the mouse entering and leaving the unit box.
    edUnitName->installEventFilter(this);
    mmDescription = new QPlainTextEdit(fields);
    mmDescription->setFixedHeight(52);

    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Name"), edWeightLabel);
    names->addRow(QStringLiteral("Category"), edCategory);
    names->addRow(QStringLiteral("Unit"), edUnitName);
    auto* description = new QFormLayout;
    description->addRow(QStringLiteral("Description"), mmDescription);
    auto* layout = new QHBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(names, 2);
    layout->addLayout(description, 3);
    return fields;
}

QWidget* TUserWeightingsForm::buildFormulaPage()
{
    // The page starts without a parent; addTab in buildControls reparents it to the tab control.
    auto* page = new QWidget;
    auto* equation = new QGroupBox(QStringLiteral("NOAA Auditory Functions"), page);
    // Kept so FormShow can hide the whole equation group, picture and boxes together, for an air
    // weighting.
    lyNOAAEqu = equation;
    auto* picture = new QLabel(formulaText(), equation);
    picture->setTextFormat(Qt::RichText);

    nbParam_a = parameterBox(equation);
    nbParam_b = parameterBox(equation);
    nbParam_f1 = parameterBox(equation, QStringLiteral(" kHz"));
    nbParam_f2 = parameterBox(equation, QStringLiteral(" kHz"));
    nbParam_C = parameterBox(equation, QStringLiteral(" dB"));
    // K is never shown, yet its box still holds K: showParameters fills it, updateChartFromParam
    // reads it back, and makeTableFromFormula adds it to C for the threshold.
    nbParam_K = parameterBox(equation, QStringLiteral(" dB"));
    nbParam_K->hide();
    auto* parameters = new QGridLayout;
    const std::pair<const char*, QDoubleSpinBox*> boxes[] = {
        {"a", nbParam_a}, {"b", nbParam_b}, {"f1", nbParam_f1}, {"f2", nbParam_f2}, {"C", nbParam_C}};
    int column = 0;
    // Columns 0 to 4 hold a, b, f1, f2 and C, each label above its box; K has no column.
    for (const auto& [label, box] : boxes) {
        parameters->addWidget(new QLabel(QString::fromLatin1(label), equation), 0, column, Qt::AlignBottom);
        parameters->addWidget(box, 1, column++);
    }
    // Stretching the spare column after the last box (column 5) keeps the boxes packed at the
    // left.
    parameters->setColumnStretch(column, 1);

    // Stays hidden until updateChartFromParam finds that the parameters give no curve.
    lbCalcWarning = new QLabel(QStringLiteral("Can't Calculate Equations"), equation);
    QFont bold = lbCalcWarning->font();
    bold.setBold(true);
    lbCalcWarning->setFont(bold);
    lbCalcWarning->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
    lbCalcWarning->hide();

    auto* equationLayout = new QVBoxLayout(equation);
    equationLayout->addWidget(picture);
    equationLayout->addWidget(lbCalcWarning);
    equationLayout->addLayout(parameters);

    chAttenPlotFormula = frequencyChart(page, QStringLiteral("Weighting Function - W(f)"));
    chExpFuncFormula = frequencyChart(page, QStringLiteral("Exposure Function - E(f)"));
    psAudWeight = addCrossSeries(*chAttenPlotFormula);
    psExposure = addCrossSeries(*chExpFuncFormula);
    auto* charts = new QHBoxLayout;
    charts->addWidget(chAttenPlotFormula);
    charts->addWidget(chExpFuncFormula);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(equation);
    layout->addLayout(charts, 1);
    return page;
}

QWidget* TUserWeightingsForm::buildTablePage()
{
    auto* page = new QWidget;
    // Every one of the 43 by 2 cells gets an item in the loop below, so item(row, column) is never
    // null for a row below tableRows; setGainCell and gainCell depend on that.
    sgTabularDef = new QTableWidget(tableRows, 2, page);
    sgTabularDef->setHorizontalHeaderLabels({QStringLiteral("Frequency (Hz)"), QStringLiteral("Amplitude (dB)")});
    sgTabularDef->verticalHeader()->hide();
    sgTabularDef->verticalHeader()->setDefaultSectionSize(22);
    sgTabularDef->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgTabularDef->setFixedWidth(250);
    for (int row = 0; row < tableRows; ++row) {
        auto* frequency = new QTableWidgetItem;
        // Without ItemIsEditable the frequency column can be selected but not typed in; only the
        // gain column is editable.
        frequency->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        frequency->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sgTabularDef->setItem(row, 0, frequency);
        auto* gain = new QTableWidgetItem;
        gain->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sgTabularDef->setItem(row, 1, gain);
    }

    // A plain widget holding the threshold's label and box, hidden as one.
    lbExpOffset = new QWidget(page);
    nbExpGain = parameterBox(lbExpOffset, QStringLiteral(" dB"));
    auto* threshold = new QHBoxLayout(lbExpOffset);
    threshold->setContentsMargins(0, 0, 0, 0);
    threshold->addWidget(new QLabel(QStringLiteral("Weighting Threshold (dB)"), lbExpOffset));
    threshold->addWidget(nbExpGain);
    threshold->addStretch(1);
    lbExpOffset->hide();

    chAttenPlotTabular = frequencyChart(page, QStringLiteral("Weighting Function - W(f)"));
    chExpFuncTabular = frequencyChart(page, QStringLiteral("Exposure Function - E(f)"));
    // Hidden, yet plotCurves still fills its series whenever the table changes.
    chExpFuncTabular->hide();
    psAttenPlotTabular = addCrossSeries(*chAttenPlotTabular);
    psExpFuncTabular = addCrossSeries(*chExpFuncTabular);

    auto* charts = new QVBoxLayout;
    charts->addWidget(lbExpOffset);
    charts->addWidget(chAttenPlotTabular, 1);
    charts->addWidget(chExpFuncTabular, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(sgTabularDef);
    layout->addLayout(charts, 1);
    return page;
}

void TUserWeightingsForm::connectHandlers()
{
    // Text edits only enable Save; nothing is recomputed until a save takes the texts.
    for (QLineEdit* edit : {edWeightLabel, edCategory, edUnitName})
        connect(edit, &QLineEdit::textChanged, this, [this] { textFieldChange(); });
    connect(mmDescription, &QPlainTextEdit::textChanged, this, [this] { textFieldChange(); });
    for (QDoubleSpinBox* box : {nbParam_a, nbParam_b, nbParam_f1, nbParam_f2, nbParam_C, nbParam_K})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { guarded([this] { paramChange(); }); });
    connect(nbExpGain, &QDoubleSpinBox::valueChanged, this, [this] { guarded([this] { nbExpGainChange(); }); });
    connect(tcInputMethod, &QTabWidget::currentChanged, this, [this] { guarded([this] { tcInputMethodChange(); }); });
    // itemChanged also fires when code sets a cell's text, which is why every fill of the table
    // blocks this widget's signals. The handler takes column first, then row.
    connect(sgTabularDef, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        guarded([this, item] { sgTabularDefEditingDone(item->column(), item->row()); });
    });
    connect(btSave, &QPushButton::clicked, this, [this] { guarded([this] { btSaveMouseUp(); }); });
    connect(btSaveAs, &QPushButton::clicked, this, [this] { guarded([this] { btSaveAsClick(); }); });
    connect(btImport, &QPushButton::clicked, this, [this] { guarded([this] { btImportClick(); }); });
}

void TUserWeightingsForm::showEvent(QShowEvent* event)
{
    // The base class runs first; FormShow then rebuilds everything from formWeighting, so each
    // showing reflects whatever was set or imported last.
    QDialog::showEvent(event);
    FormShow();
}

bool TUserWeightingsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only Enter and Leave on the unit box matter; the event is passed on, not consumed, so the
    // line edit still receives it.
    if (watched == edUnitName) {
        if (event->type() == QEvent::Enter)
            showUnitHint(true);
        else if (event->type() == QEvent::Leave)
            showUnitHint(false);
    }
    return QDialog::eventFilter(watched, event);
}

// The hint hangs below the unit box, centred on its left edge.
void TUserWeightingsForm::showUnitHint(bool show)
{
    if (!show) {
        cpUnitNameHint->hide();
        return;
    }
    // For example, with the unit box's bottom-left at (80, 120) in the dialog and a hint 140 wide,
    // the hint moves to (10, 120); with the box at x 50 it would start at -20, so it is clamped to
    // 0.
    const QPoint bottomLeft = edUnitName->mapTo(this, QPoint(0, edUnitName->height()));
    cpUnitNameHint->move(std::max(0, bottomLeft.x() - cpUnitNameHint->width() / 2), bottomLeft.y());
    cpUnitNameHint->raise();
    cpUnitNameHint->show();
}

} // namespace snv
