#pragma once

#include "core/Shell.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Sync Events": which events a sync takes. The confirmed option, the count and the date last
// for the running process; Cancel puts back what the dialog held when it opened.
class TfrmSyncEvents : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSyncEvents(QWidget* parent = nullptr);

    // Readies the dialog for one showing.
    void Prepare(const SyncEventsRequest& request);
    // After the showing: the choice on "Sync", the earlier values put back on Cancel.
    SyncEventsResult Finish(bool bAccepted);

    void setShowSelected(bool showSelected);
    void setEventName(const QString& eventName);
    void setDefault();
    void setDefaultSelected(bool defaultSelected);

    QGroupBox* gbSelect = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbLast = nullptr;
    QRadioButton* rbDated = nullptr;
    QRadioButton* rbSelected = nullptr;
    QSpinBox* seLastEvents = nullptr;
    QLabel* lblEvents = nullptr;
    QDateEdit* dtpAfterDate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    struct Remembered {
        int iLastEvents = 1;
        QDate dtAfterDate;
        SyncOption option = SyncOption::All;
    };

    void btnOKClick();
    void btnCancelClick();
    QRadioButton* Button(SyncOption option) const;
    SyncOption CheckedOption() const;

    SyncOption selectedRadioButton = SyncOption::All;
    std::optional<SyncOption> currentSelectedRadioButton;
    bool m_bDefaulted = false; // the first-use date and count are set
    Remembered m_remembered;
};
