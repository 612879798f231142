#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Select Color": the standard web colours by name, then Null (fully transparent).
class TfrmSelectColor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectColor(QWidget* parent = nullptr);

    // Selects the colour when the list holds it; otherwise the selection stays.
    void Preselect(quint32 clrColor);
    quint32 SelectedColor() const;

    QListWidget* clbMain = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
