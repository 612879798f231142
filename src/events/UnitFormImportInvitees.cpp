/*
 * Builds the import dialog around a plain-text area that holds one invitee per line. A file chosen
 * with Load CSV File... goes through LoadInviteeFile, which is given the area's current lines so
 * that lines already held are left out. The new lines are appended, the count label is updated,
 * and any message is shown through the shell. Import and Cancel only close the dialog with mrOk or
 * mrCancel; the caller reads the text back through Lines.
 */
#include "events/UnitFormImportInvitees.h"

#include "core/Shell.h"
#include "events/InviteeCsv.h"
#include "events/NamedWidgets.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImportInvitees::TfrmImportInvitees(Shell& shell, QWidget* parent) : QDialog(parent), m_shell(shell) {
    setObjectName(QStringLiteral("frmImportInvitees"));
    setWindowTitle(QStringLiteral("Import Invitations"));
    setFixedSize(596, 400);
    auto* column = new QVBoxLayout(this);
    auto* loadRow = new QHBoxLayout;
    Label1 = Named(new QLabel(QStringLiteral("Load CSV file with list of Tallybadge serial numbers:"), this),
                   "Label1");
    btnImport = Named(new QPushButton(QStringLiteral("Load CSV File..."), this), "btnImport");
    loadRow->addWidget(Label1, 1);
    loadRow->addWidget(btnImport);
    column->addLayout(loadRow);
    Label2 = Named(
        new QLabel(QStringLiteral("or Copy/Paste list of Tallybadge serial numbers (one per line):"), this),
        "Label2");
    column->addWidget(Label2);
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(Memo1, 1);

    auto* buttons = new QHBoxLayout;
    lblLoadCount = Named(new QLabel(this), "lblLoadCount");
    btnProcess = Named(new QPushButton(QStringLiteral("Import"), this), "btnProcess");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    buttons->addWidget(lblLoadCount, 1);
    buttons->addWidget(btnProcess);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    for (QPushButton* button : {btnImport, btnProcess, btnCancel})
        button->setAutoDefault(false);

    connect(btnImport, &QPushButton::clicked, this, &TfrmImportInvitees::btnImportClick);
    connect(btnProcess, &QPushButton::clicked, this, &TfrmImportInvitees::btnProcessClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmImportInvitees::btnCancelClick);
}

void TfrmImportInvitees::Init() {
    Memo1->clear();
    lblLoadCount->clear();
}

void TfrmImportInvitees::SetLines(const QStringList& lines) {
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TfrmImportInvitees::Lines() const {
    const QString text = Memo1->toPlainText();
    // An empty area gives no lines rather than one empty line; a trailing newline gives a last
    // empty line, which InviteeLinesProblem skips.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TfrmImportInvitees::btnImportClick() {
    QFileDialog dialog(this, QStringLiteral("Select File to Import"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    // Nothing happens when the file dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadFile(dialog.selectedFiles().constFirst());
}

void TfrmImportInvitees::LoadFile(const QString& sPath) {
    Memo1->setEnabled(false);
    // The current lines are read at this point, so lines pasted earlier also count as already
    // held.
    const CsvLoadResult result = LoadInviteeFile(sPath, Lines());
    if (!result.added.isEmpty()) {
        // Whole lines at the end, in one edit, so a long list appears at once.
        QString text = Memo1->toPlainText();
        // Adds a newline only when the text lacks one, so text A plus the line B gives A and B on
        // two lines, with no blank line between them.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        Memo1->setPlainText(text + result.added.join(QLatin1Char('\n')));
    }
    // The count is always shown, even when it is 0 or the load stopped early, and then counts the
    // lines added before the stop.
    QString sCount = QStringLiteral("Lines loaded: %1").arg(result.added.size());
    if (result.skipped > 0)
        sCount += QStringLiteral(", skipped without a member ID or card: %1").arg(result.skipped);
    lblLoadCount->setText(sCount);
    Memo1->setEnabled(true);
    // The message shows after the area is enabled again and the count is set.
    if (!result.sMessage.isEmpty())
        m_shell.CustomMessageDlg(result.sMessage, MsgDlgType::mtInformation, mbOK, mbOK,
                                 QStringLiteral("Import Invitations"));
}

void TfrmImportInvitees::btnProcessClick() {
    done(mrOk);
}

void TfrmImportInvitees::btnCancelClick() {
    done(mrCancel);
}
