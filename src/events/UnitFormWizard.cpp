/*
 * Builds the new-event wizard as a stack of pages above Back, Next and Cancel. The stack index of
 * each page is taken to be its WizardPage value, so pages must be added in the same order as that
 * enumeration. Moving to a page goes through Wizard, which records and shows the page and calls
 * UpdatePage. UpdatePage reads every input into WizardAnswers and asks NextPage and PreviousPage
 * where Next and Back lead, so the path depends on the answers given. Each input is connected to
 * InputChanged, which reruns UpdatePage on the current page without moving the focus.
 */
#include "events/UnitFormWizard.h"

#include "events/NamedWidgets.h"
#include "ui/MemoEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The most characters the description memo takes.
const int kDescriptionLength = 255;

QLabel* WrappedLabel(const QString& sText) {
    // Created without a parent; the layout it is added to reparents it.
    auto* label = new QLabel(sText);
    label->setWordWrap(true);
    return label;
}

// A page: bold title, explanation line, then its inputs in the returned layout.
QVBoxLayout* AddPage(QStackedWidget* pages, const char* name, const QString& sTitle,
                     const QString& sExplanation) {
    // The page goes to the next free stack index, so the order of AddPage calls sets each page's
    // index. The returned column lets the caller add inputs below the explanation and a 12-pixel
    // gap.
    auto* page = Named(new QWidget(pages), name);
    auto* column = new QVBoxLayout(page);
    auto* title = WrappedLabel(sTitle);
    QFont font = title->font();
    font.setBold(true);
    // The title is 3 points larger than the default label font.
    font.setPointSize(font.pointSize() + 3);
    title->setFont(font);
    column->addWidget(title);
    column->addWidget(WrappedLabel(sExplanation));
    column->addSpacing(12);
    pages->addWidget(page);
    return column;
}

// Two exclusive options in a titled group.
QGroupBox* OptionGroup(const QString& sTitle, QAbstractButton* first, QAbstractButton* second) {
    // Radio buttons placed in the same group box are exclusive because they share a parent; the
    // two check boxes passed for the online options stay independent.
    auto* group = new QGroupBox(sTitle);
    auto* column = new QVBoxLayout(group);
    column->addWidget(first);
    column->addWidget(second);
    return group;
}

const QString kExternalIDExplanation = QStringLiteral(
    "Integration with another system requires a unique ID that is shared between the systems.");
const QString kExternalIDPrompt = QStringLiteral("Enter a unique external ID for this event:");
} // namespace

TfrmWizard::TfrmWizard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("New Event Wizard"));
    setFixedSize(583, 375);
    auto* column = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    // The pages are built before the buttons, but ConnectInputs and Init come after, because Init
    // reaches UpdatePage, which uses btnNext and btnBack.
    BuildPages();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = Named(new QPushButton(QStringLiteral("Back"), this), "btnBack");
    btnNext = Named(new QPushButton(QStringLiteral("Next"), this), "btnNext");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    // Next is the only default button, so Enter advances the wizard; btnNextClick does nothing
    // while Next is disabled.
    btnNext->setDefault(true);
    for (QPushButton* button : {btnBack, btnNext, btnCancel}) {
        button->setAutoDefault(button == btnNext);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(btnBack, &QPushButton::clicked, this, &TfrmWizard::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmWizard::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmWizard::btnCancelClick);
    ConnectInputs();
    Init(QDate::currentDate());
}

void TfrmWizard::BuildPages() {
    QVBoxLayout* page = AddPage(
        m_pages, "pnlGettingStarted", QStringLiteral("Getting Started"),
        QStringLiteral(
            "To get started, create a new event or use the Sync tool to download an existing events."));
    rbCreateEvent = Named(new QRadioButton(QStringLiteral("Create a new event")), "rbCreateEvent");
    rbSyncEvents =
        Named(new QRadioButton(QStringLiteral("Sync events with your online account")), "rbSyncEvents");
    page->addWidget(
        OptionGroup(QStringLiteral("Select one of the following options:"), rbCreateEvent, rbSyncEvents));

    page = AddPage(
        m_pages, "pnlEventType", QStringLiteral("Event Type"),
        QStringLiteral("Designate the type of event. If your event type isn't listed, choose Custom Event."));
    cbEventType = Named(new QComboBox, "cbEventType");
    cbEventType->addItems(EventTypes());
    page->addWidget(new QLabel(QStringLiteral("Select the type of event:")));
    page->addWidget(cbEventType);

    page = AddPage(m_pages, "pnlEventName", QStringLiteral("Event Name"),
                   QStringLiteral("Choose a unique name that allows you to easily identify the event."));
    lblEnterName = Named(new QLabel, "lblEnterName");
    edtEventName = LineEdit("edtEventName", 50);
    page->addWidget(lblEnterName);
    page->addWidget(edtEventName);

    page = AddPage(m_pages, "pnlEventDescription", QStringLiteral("Event Description"),
                   QStringLiteral("Enter a short description that describes the event."));
    memEventDescription = Named(new MemoEdit(kDescriptionLength), "memEventDescription");
    memEventDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    page->addWidget(new QLabel(QStringLiteral("Enter a description for the new event:")));
    page->addWidget(memEventDescription);

    page = AddPage(
        m_pages, "pnlEventLocation", QStringLiteral("Event Location"),
        QStringLiteral("The event location is an address or other identifier that indicates where the "
                       "event will be held."));
    edtEventLocation = LineEdit("edtEventLocation", 200);
    page->addWidget(new QLabel(QStringLiteral("Enter the location for this event:")));
    page->addWidget(edtEventLocation);

    page = AddPage(m_pages, "pnlEventDate", QStringLiteral("Event Date"),
                   QStringLiteral("Enter the date when the event will occur."));
    dtpEventDate = Named(new QDateEdit, "dtpEventDate");
    dtpEventDate->setCalendarPopup(true);
    page->addWidget(new QLabel(QStringLiteral("Enter the date that the event will occur:")));
    page->addWidget(dtpEventDate);

    page = AddPage(
        m_pages, "pnlCECreditHours", QStringLiteral("Continuing Education Credit Hours"),
        QStringLiteral("Each continuing education course is worth a specific number of credit hours. The "
                       "credit hour value is stored for your reference."));
    seCEHours = Named(new QSpinBox, "seCEHours");
    // Credit hours range from 0 to 10.
    seCEHours->setRange(0, 10);
    page->addWidget(WrappedLabel(
        QStringLiteral("How many credit hours or Professional Development Units is the CE event worth?")));
    page->addWidget(seCEHours);

    page = AddPage(m_pages, "pnlCEExternalID", QStringLiteral("Continuing Education Event External ID"),
                   kExternalIDExplanation);
    page->addWidget(WrappedLabel(QStringLiteral(
        "If you plan to integrate the CE Tracking event with a membership system, you must provide the "
        "unique "
        "\"external ID\" for the CE event so that data is applied to the correct CE event in your membership "
        "system. If you don't plan on integrating the CE event, you may leave the \"external ID\" field "
        "blank.")));
    edtCEExternalID = LineEdit("edtCEExternalID", 30);
    page->addWidget(new QLabel(kExternalIDPrompt));
    page->addWidget(edtCEExternalID);

    page = AddPage(
        m_pages, "pnlOnlineOptions", QStringLiteral("Online Options"),
        QStringLiteral("If you have an Interenet connection during check in, you will have additional "
                       "features available."));
    cbDisplayPhoto = Named(new QCheckBox(QStringLiteral("Display member photo at check-in (if available)")),
                           "cbDisplayPhoto");
    cbRequirePIN = Named(new QCheckBox(QStringLiteral("Require Tallybadge PIN to check-in")), "cbRequirePIN");
    page->addWidget(
        OptionGroup(QStringLiteral("Select the online options that you would like for this event:"),
                    cbDisplayPhoto, cbRequirePIN));

    page = AddPage(
        m_pages, "pnlRecordCheckOutTime", QStringLiteral("Record Check-Out time"),
        QStringLiteral("In addition to the checking in, you may require anttendees to check-out of the "
                       "event, using their Tallybadge. This allows you to track the time that the "
                       "attendee was at the event."));
    rbCheckOutYes = Named(new QRadioButton(QStringLiteral("Yes")), "rbCheckOutYes");
    rbCheckOutNo = Named(new QRadioButton(QStringLiteral("No")), "rbCheckOutNo");
    page->addWidget(OptionGroup(QStringLiteral("In addition to check-in, do you wish to track check-outs?"),
                                rbCheckOutYes, rbCheckOutNo));

    page = AddPage(m_pages, "pnlExternalID", QStringLiteral("External ID"), kExternalIDExplanation);
    page->addWidget(WrappedLabel(QStringLiteral(
        "If you plan to integrate the tracked event with another system, such as a membership system, you "
        "must "
        "provide the unique \"external ID\" from the other system for this event so that the tracking data "
        "is "
        "associated with the proper external record. If you don't plan on integrating the tracked event with "
        "another system, you may leave the \"external ID\" field blank.")));
    edtOnlineExternalID = LineEdit("edtOnlineExternalID", 30);
    page->addWidget(new QLabel(kExternalIDPrompt));
    page->addWidget(edtOnlineExternalID);

    // Pushes each page's inputs to the top. Every page came from AddPage, so each layout is a
    // QVBoxLayout and the cast is not null.
    for (int i = 0; i < m_pages->count(); ++i)
        qobject_cast<QVBoxLayout*>(m_pages->widget(i)->layout())->addStretch(1);
}

void TfrmWizard::ConnectInputs() {
    const auto changed = [this] { InputChanged(); };
    // Checking one radio button also toggles its partner, so one click can call InputChanged
    // twice; each call only recomputes the current page.
    const QList<QAbstractButton*> options = {rbCreateEvent, rbSyncEvents,  cbDisplayPhoto,
                                             cbRequirePIN,  rbCheckOutYes, rbCheckOutNo};
    for (QAbstractButton* option : options)
        connect(option, &QAbstractButton::toggled, this, changed);
    connect(cbEventType, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit* edit : {edtEventName, edtEventLocation, edtCEExternalID, edtOnlineExternalID})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(memEventDescription, &QPlainTextEdit::textChanged, this, changed);
    connect(dtpEventDate, &QDateEdit::dateChanged, this, changed);
    connect(seCEHours, &QSpinBox::valueChanged, this, changed);
}

void TfrmWizard::Init(const QDate& dToday) {
    // Kept so that UpdatePage can restore the date on the date page.
    m_today = dToday;
    // Setting the inputs fires InputChanged for the page current before the reset; the Wizard call
    // at the end then recomputes everything for GettingStarted.
    const WizardAnswers defaults;
    rbCreateEvent->setChecked(defaults.bCreateEvent);
    rbSyncEvents->setChecked(!defaults.bCreateEvent);
    cbEventType->setCurrentText(defaults.sEventType);
    edtEventName->clear();
    memEventDescription->ShowText(QString());
    edtEventLocation->clear();
    dtpEventDate->setDate(dToday);
    seCEHours->setValue(defaults.iCEHours);
    edtCEExternalID->clear();
    cbDisplayPhoto->setChecked(defaults.bDisplayPhoto);
    cbRequirePIN->setChecked(defaults.bRequirePIN);
    rbCheckOutYes->setChecked(defaults.bRecordCheckout);
    rbCheckOutNo->setChecked(!defaults.bRecordCheckout);
    edtOnlineExternalID->clear();
    Wizard(WizardPage::GettingStarted);
}

WizardAnswers TfrmWizard::Answers() const {
    // Reads every page, whether or not the path visits it; the check-out answer comes from the Yes
    // button alone.
    WizardAnswers answers;
    answers.bCreateEvent = rbCreateEvent->isChecked();
    answers.sEventType = cbEventType->currentText();
    answers.sEventName = edtEventName->text();
    answers.sDescription = memEventDescription->toPlainText();
    answers.sLocation = edtEventLocation->text();
    answers.eventDate = dtpEventDate->date();
    answers.iCEHours = seCEHours->value();
    answers.sCEExternalID = edtCEExternalID->text();
    answers.bDisplayPhoto = cbDisplayPhoto->isChecked();
    answers.bRequirePIN = cbRequirePIN->isChecked();
    answers.bRecordCheckout = rbCheckOutYes->isChecked();
    answers.sOnlineExternalID = edtOnlineExternalID->text();
    return answers;
}

void TfrmWizard::Wizard(WizardPage oCurrent) {
    m_current = oCurrent;
    m_pages->setCurrentIndex(static_cast<int>(oCurrent));
    UpdatePage(oCurrent, false);
}

void TfrmWizard::UpdatePage(WizardPage oCurrent, bool bClick) {
    // A date held as invalid is replaced by m_today when the date page is reached, before the
    // answers are read.
    if (oCurrent == WizardPage::EventDate && !dtpEventDate->date().isValid())
        dtpEventDate->setDate(m_today);
    const WizardAnswers answers = Answers();
    m_next = NextPage(oCurrent, answers);
    m_back = PreviousPage(oCurrent, answers);
    // With no next page this is the last page on the path, so the same button reads Finish and
    // accepts the dialog.
    btnNext->setText(m_next ? QStringLiteral("Next") : QStringLiteral("Finish"));
    btnNext->setEnabled(NextEnabled(oCurrent, answers));
    btnBack->setEnabled(m_back.has_value());
    // The name prompt follows the event type chosen on an earlier page.
    if (oCurrent == WizardPage::EventName)
        lblEnterName->setText(EventNamePrompt(answers.sEventType));
    // Typing keeps the focus where it is; a page that has just shown hands it to its input.
    if (!bClick)
        if (QWidget* input = MainInput(oCurrent))
            input->setFocus();
}

QWidget* TfrmWizard::MainInput(WizardPage page) const {
    // On option pages the focus goes to whichever option is checked; the function returns null
    // only for a value outside the listed pages.
    switch (page) {
    case WizardPage::GettingStarted:
        return rbCreateEvent->isChecked() ? rbCreateEvent : rbSyncEvents;
    case WizardPage::EventType:
        return cbEventType;
    case WizardPage::EventName:
        return edtEventName;
    case WizardPage::EventDescription:
        return memEventDescription;
    case WizardPage::EventLocation:
        return edtEventLocation;
    case WizardPage::EventDate:
        return dtpEventDate;
    case WizardPage::CECreditHours:
        return seCEHours;
    case WizardPage::CEExternalID:
        return edtCEExternalID;
    case WizardPage::OnlineOptions:
        return cbDisplayPhoto;
    case WizardPage::RecordCheckOutTime:
        return rbCheckOutYes->isChecked() ? rbCheckOutYes : rbCheckOutNo;
    case WizardPage::ExternalID:
        return edtOnlineExternalID;
    }
    return nullptr;
}

void TfrmWizard::InputChanged() {
    UpdatePage(m_current, true);
}

void TfrmWizard::btnNextClick() {
    // A disabled button emits no click, so this check matters when the method is called directly.
    if (!btnNext->isEnabled())
        return;
    if (m_next)
        Wizard(*m_next);
    else
        done(QDialog::Accepted);
}

void TfrmWizard::btnBackClick() {
    // Without a previous page, Back does nothing.
    if (m_back)
        Wizard(*m_back);
}

void TfrmWizard::btnCancelClick() {
    // Cancel closes the dialog as rejected, whichever page is showing.
    done(QDialog::Rejected);
}
