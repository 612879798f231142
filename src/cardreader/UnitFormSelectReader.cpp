/*
 * Builds the reader-selection dialog in code: two wrapped labels, a single-selection list and OK,
 * Cancel and Reset buttons. Init gives it the reader list, the name to highlight and the reset
 * callback, and the caller reads SelectedReader after exec returns. Reset asks that callback for a
 * new list and leaves nothing selected, so pressing OK then gives an empty name. Focus moves to
 * the list once the shown window has become active.
 */
#include "cardreader/UnitFormSelectReader.h"

#include "ui/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel* WrappedBoldLabel(const QString& text, const char* name, QWidget* parent) {
    QLabel* label = NewLabel(parent, QLatin1String(name));
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Auto-default is off, so Enter triggers only OK, the one default button.
    button->setAutoDefault(false);
    return button;
}
} // namespace

TfrmSelectReader::TfrmSelectReader(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectReader"));
    setWindowTitle(QStringLiteral("Select SmartCard Reader"));
    // The same size that sizeHint reports.
    resize(590, 304);

    Label1 = WrappedBoldLabel(
        QStringLiteral("Select the default SmartCard reader to use for event tracking:"), "Label1", this);
    Label2 = WrappedBoldLabel(
        QStringLiteral("Note: Click the Reset button to update the list of readers. To select the "
                       "first available card reader, leave the selection blank and click OK."),
        "Label2", this);
    lbReaders = new QListWidget(this);
    lbReaders->setObjectName(QStringLiteral("lbReaders"));
    lbReaders->setSelectionMode(QAbstractItemView::SingleSelection);
    btnOK = Button(QStringLiteral("OK"), "btnOK", this);
    btnOK->setDefault(true);
    btnCancel = Button(QStringLiteral("Cancel"), "btnCancel", this);
    btnReset = Button(QStringLiteral("Reset"), "btnReset", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The stretch keeps Reset on the far right, away from OK and Cancel.
    buttons->addStretch(1);
    buttons->addWidget(btnReset);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(Label2);
    // The list gets all extra height when the dialog grows.
    column->addWidget(lbReaders, 1);
    column->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectReader::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectReader::btnCancelClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmSelectReader::btnResetClick);
}

void TfrmSelectReader::Init(const QStringList& readers, const QString& sProposed,
                            std::function<QStringList()> reset) {
    // Stored before the list is filled, so Reset works with whatever Init was given.
    m_reset = std::move(reset);
    FillReaders(readers);
    // The row is looked up in the same list that was just added, so the index matches the widget's
    // rows.
    const int proposed = sProposed.isEmpty() ? -1 : int(readers.indexOf(sProposed));
    if (proposed >= 0)
        lbReaders->setCurrentRow(proposed, QItemSelectionModel::ClearAndSelect);
}

QString TfrmSelectReader::SelectedReader() const {
    const QList<QListWidgetItem*> selected = lbReaders->selectedItems();
    // With single selection at most one item is selected.
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TfrmSelectReader::FillReaders(const QStringList& readers) {
    lbReaders->clear();
    lbReaders->addItems(readers);
    lbReaders->clearSelection();
    // Clearing the current row as well leaves no highlight, so OK without a click gives an empty
    // name.
    lbReaders->setCurrentRow(-1);
}

void TfrmSelectReader::btnResetClick() {
    // Cleared even when there is no callback, so OK afterwards still means "no reader chosen".
    lbReaders->clearSelection();
    if (m_reset)
        FillReaders(m_reset());
}

void TfrmSelectReader::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus once the window is really active.
    QTimer::singleShot(0, this, &TfrmSelectReader::FormActivate);
}

void TfrmSelectReader::FormActivate() {
    lbReaders->setFocus();
}
