#pragma once

#include "events/WizardFlow.h"

#include <QDialog>
#include <optional>

class MemoEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// The "New Event Wizard": eleven pages shown one at a time with Back, Next (Finish on the last
// page) and Cancel. Which page follows which is decided in WizardFlow.
class TfrmWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWizard(QWidget* parent = nullptr);

    // Every input back to its default, the date to dToday, on the first page.
    void Init(const QDate& dToday);
    WizardAnswers Answers() const;
    WizardPage CurrentPage() const { return m_current; }

    // Makes a page current and shows it.
    void Wizard(WizardPage oCurrent);
    // Next and Back targets, their enablement and the Next caption for the current page.
    void UpdatePage(WizardPage oCurrent, bool bClick);

    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();

    QRadioButton* rbCreateEvent = nullptr;
    QRadioButton* rbSyncEvents = nullptr;
    QComboBox* cbEventType = nullptr;
    QLabel* lblEnterName = nullptr;
    QLineEdit* edtEventName = nullptr;
    MemoEdit* memEventDescription = nullptr;
    QLineEdit* edtEventLocation = nullptr;
    QDateEdit* dtpEventDate = nullptr;
    QSpinBox* seCEHours = nullptr;
    QLineEdit* edtCEExternalID = nullptr;
    QCheckBox* cbDisplayPhoto = nullptr;
    QCheckBox* cbRequirePIN = nullptr;
    QRadioButton* rbCheckOutYes = nullptr;
    QRadioButton* rbCheckOutNo = nullptr;
    QLineEdit* edtOnlineExternalID = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void BuildPages();
    void ConnectInputs();
    // The input that gets the focus when its page shows.
    QWidget* MainInput(WizardPage page) const;
    void InputChanged();

    QStackedWidget* m_pages = nullptr;
    WizardPage m_current = WizardPage::GettingStarted;
    std::optional<WizardPage> m_next;
    std::optional<WizardPage> m_back;
    QDate m_today;
};
