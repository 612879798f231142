#pragma once

#include <QDialog>
#include <functional>

class QListWidget;
class QLabel;
class QPushButton;

// "Select SmartCard Reader": the reader list with OK, Cancel and Reset.
class TfrmSelectReader : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectReader(QWidget* parent = nullptr);

    // Lists the readers and highlights sProposed (nothing when it is empty or not listed).
    void Init(const QStringList& readers, const QString& sProposed, std::function<QStringList()> reset);
    // The highlighted reader, empty when none.
    QString SelectedReader() const;

    void btnOKClick() { accept(); }
    void btnCancelClick() { reject(); }
    void btnResetClick();

    // The designed client area; adjustSize keeps it.
    QSize sizeHint() const override { return {590, 304}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillReaders(const QStringList& readers);
    void FormActivate();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lbReaders = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReset = nullptr;
    std::function<QStringList()> m_reset;
};
