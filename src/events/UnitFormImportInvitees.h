#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class Shell;

// The "Import Invitations" dialog: CSV files are loaded into the text area as normalised
// lines (or lines are pasted there); Import closes it with OK.
class TfrmImportInvitees : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportInvitees(Shell& shell, QWidget* parent = nullptr);

    // Empties the text area and the count label.
    void Init();
    void SetLines(const QStringList& lines);
    QStringList Lines() const;

    void btnImportClick();
    // Appends the normalised lines of a CSV file, saying why when it stops.
    void LoadFile(const QString& sPath);
    void btnProcessClick();
    void btnCancelClick();

    QLabel* Label1 = nullptr;
    QPushButton* btnImport = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblLoadCount = nullptr;
    QPushButton* btnProcess = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    Shell& m_shell;
};
