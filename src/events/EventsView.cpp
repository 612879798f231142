/*
 * Shows the events table as a list beside a form of the selected event's fields, and keeps the two
 * in step. Data flows out through ShowSelectedEvent, which refills the form whenever the cursor
 * scrolls, the view changes or a row is posted, raising m_showing so the controls' change signals
 * don't write back. Data flows in through PostField, which writes one field of the current event
 * under the store's error reporting. Line edits and the memo post only when modified, and
 * CommitPendingEdits flushes them before any scroll, save, new event, sync or delete, so text
 * lands in the event it was typed for.
 */
#include "events/EventsView.h"

#include "core/Door.h"
#include "core/ServerCalls.h"
#include "core/Shell.h"
#include "core/WizardAnswers.h"
#include "events/EventLifecycle.h"
#include "events/NamedWidgets.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "store/FieldEditing.h"
#include "tracking/CursorTableView.h"
#include "tracking/EventsListModel.h"
#include "ui/MemoEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Handed to the description memo when it is built.
const int kDescriptionLength = 255;
} // namespace

// The widgets must exist before ConnectDetails wires them, and the subscriptions come last, so no
// refresh can reach a half-built form.
EventsView::EventsView(DataModule& dm, EventLifecycle& lifecycle, ServerCalls& server, Shell& shell,
                       Door& door, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_lifecycle(lifecycle), m_server(server), m_shell(shell), m_door(door) {
    setObjectName(QStringLiteral("EventsView"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(BuildList(), 1);
    row->addWidget(BuildDetails(), 1);
    ConnectDetails();

    Table& events = m_dm.cdsEvents;
    const auto show = [this](Cursor&) { ShowSelectedEvent(); };
    // A scroll, a change of view and a post all end in the same refresh of the form.
    m_subscriptions.Add(events.AfterScroll, show);
    m_subscriptions.Add(events.ViewChanged, show);
    m_subscriptions.Add(events.AfterPost(), show);
    // A save first writes what is still being typed, so that text is part of what is saved.
    m_subscriptions.Add(m_dm.BeforeSave(), [this] { CommitPendingEdits(); });
    // Whoever moves the cursor (arrows, a header click, a sync) finds what was typed stored first.
    m_subscriptions.Add(events.BeforeScroll, [this](Cursor&) { CommitPendingEdits(); });
    // No scroll has happened yet, so the form is filled once here for whichever event is current.
    ShowSelectedEvent();
}

EventsView::~EventsView() = default;

QWidget* EventsView::BuildList() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    // The list reads cdsEvents through its own model, which this view owns as its Qt parent.
    m_model = new EventsListModel(m_dm.cdsEvents, this);
    sgEvents = Named(new CursorTableView(m_model, panel), "sgEvents");
    // The list's own work on the table runs through Guarded, so its store errors are reported like
    // the form's.
    sgEvents->SetGuard([this](const std::function<void()>& work) { Guarded(work); });
    // The date column takes what the list has left, so the whole date shows.
    sgEvents->horizontalHeader()->setStretchLastSection(true);
    connect(sgEvents, &CursorTableView::HeaderClicked, this, &EventsView::DoEventsColumnClick);
    column->addWidget(sgEvents, 1);

    cbShowHiddenEvents =
        Named(new QCheckBox(QStringLiteral("Show Hidden Events"), panel), "cbShowHiddenEvents");
    // Each toggle refilters the list at once.
    connect(cbShowHiddenEvents, &QCheckBox::toggled, this, &EventsView::DoShowHiddenEvents);
    column->addWidget(cbShowHiddenEvents);

    auto* buttons = new QHBoxLayout;
    btnNewEvent = Named(new QPushButton(QStringLiteral("New"), panel), "btnNewEvent");
    btnSyncEvent = Named(new QPushButton(QStringLiteral("Sync..."), panel), "btnSyncEvent");
    btnDeleteEvent = Named(new QPushButton(QStringLiteral("Delete"), panel), "btnDeleteEvent");
    for (QPushButton* button : {btnNewEvent, btnSyncEvent, btnDeleteEvent})
        buttons->addWidget(button);
    connect(btnNewEvent, &QPushButton::clicked, this, &EventsView::btnNewEventClick);
    connect(btnSyncEvent, &QPushButton::clicked, this, &EventsView::btnSyncEventClick);
    connect(btnDeleteEvent, &QPushButton::clicked, this, &EventsView::btnDeleteEventClick);
    column->addLayout(buttons);
    return panel;
}

QWidget* EventsView::BuildDetails() {
    m_details = new QWidget(this);
    auto* form = new QFormLayout(m_details);
    Edit1 = LineEdit("Edit1", 50);
    Edit2 = LineEdit("Edit2", 200);
    dbedtExternalID = LineEdit("dbedtExternalID", 30);
    // These pairs of box and field name drive PostEdit, CommitPendingEdits and ShowSelectedEvent
    // alike.
    m_lineEdits = {{Edit1, "Name"}, {Edit2, "Location"}, {dbedtExternalID, "ExternalID"}};
    form->addRow(QStringLiteral("Event Name:"), Edit1);
    form->addRow(QStringLiteral("Event Location:"), Edit2);

    auto* typeGroup = new QGroupBox(QStringLiteral("Event Type:"), m_details);
    dbcbEventType = Named(new QComboBox(typeGroup), "dbcbEventType");
    // ShowSelectedEvent selects by the stored text among these items, so a stored type shows only
    // if it matches one of them exactly.
    dbcbEventType->addItems(EventTypes());
    (new QVBoxLayout(typeGroup))->addWidget(dbcbEventType);
    form->addRow(typeGroup);

    dbseCreditHours = Named(new QSpinBox, "dbseCreditHours");
    // A stored value outside 0 to 999 is clamped by the spin box when shown.
    dbseCreditHours->setRange(0, 999);
    form->addRow(QStringLiteral("CE Credit Hours:"), dbseCreditHours);
    dtpEventDate = Named(new QDateEdit, "dtpEventDate");
    dtpEventDate->setCalendarPopup(true);
    // No event, or an event without a date, shows an empty box rather than the earliest date.
    dtpEventDate->setSpecialValueText(QStringLiteral(" "));
    form->addRow(QStringLiteral("Event Date:"), dtpEventDate);

    dbcbRecordCheckout = Named(new QCheckBox(QStringLiteral("Record Checkout")), "dbcbRecordCheckout");
    dcbRequireInvitation = Named(new QCheckBox(QStringLiteral("Require Invitation")), "dcbRequireInvitation");
    form->addRow(dbcbRecordCheckout);
    form->addRow(dcbRequireInvitation);
    Memo1 = Named(new MemoEdit(kDescriptionLength), "Memo1");
    form->addRow(new QLabel(QStringLiteral("Event Description:")));
    form->addRow(Memo1);

    auto* online = new QGroupBox(QStringLiteral("Online Options:"), m_details);
    auto* onlineColumn = new QVBoxLayout(online);
    dbcbDisplayPhotos = Named(new QCheckBox(QStringLiteral("Display Photos"), online), "dbcbDisplayPhotos");
    dbcbRequirePinVerification = Named(new QCheckBox(QStringLiteral("Require Pin Verification"), online),
                                       "dbcbRequirePinVerification");
    onlineColumn->addWidget(dbcbDisplayPhotos);
    onlineColumn->addWidget(dbcbRequirePinVerification);
    form->addRow(online);

    form->addRow(QStringLiteral("External ID:"), dbedtExternalID);
    dbcbUploaded = Named(new QCheckBox(QStringLiteral("Uploaded")), "dbcbUploaded");
    // Uploaded is shown but never edited here: it is disabled, and ConnectDetails gives it no
    // handler.
    dbcbUploaded->setEnabled(false);
    dbcbHideEvent = Named(new QCheckBox(QStringLiteral("Hide Event")), "dbcbHideEvent");
    form->addRow(dbcbUploaded);
    form->addRow(dbcbHideEvent);
    // Each box shows the boolean field named beside it; ConnectDetails posts the clicks of all of
    // them except Uploaded and Hide Event.
    m_boxes = {{dbcbRecordCheckout, "RecordCheckout"},
               {dcbRequireInvitation, "RequireInvitation"},
               {dbcbDisplayPhotos, "DisplayPhotos"},
               {dbcbRequirePinVerification, "RequirePINVerification"},
               {dbcbUploaded, "Uploaded"},
               {dbcbHideEvent, "Hidden"}};
    return m_details;
}

// Text controls post when editing finishes; the type combo posts on activated and the boxes on
// clicked, which Qt emits only for user actions. The spin box and date edit also signal when
// ShowSelectedEvent sets them, and PostField ignores those signals through m_showing.
void EventsView::ConnectDetails() {
    for (const auto& [edit, field] : m_lineEdits)
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit = edit, field = field] { PostEdit(edit, field); });
    connect(dbcbEventType, &QComboBox::activated, this,
            [this] { PostField("QvEventType", dbcbEventType->currentText()); });
    connect(dbseCreditHours, &QSpinBox::valueChanged, this,
            [this](int value) { PostField("CEHours", value); });
    connect(dtpEventDate, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { PostField("QvEventUTCDate", DateToDayCount(date)); });
    for (const BoundBox& bound : m_boxes) {
        // Hide Event is handled by dbcbHideEventMouseUp, which also saves; Uploaded is never
        // posted.
        if (bound.box == dbcbHideEvent || bound.box == dbcbUploaded)
            continue;
        connect(bound.box, &QCheckBox::clicked, this,
                [this, bound](bool bChecked) { PostField(bound.field, bChecked); });
    }
    connect(dbcbHideEvent, &QCheckBox::clicked, this, &EventsView::dbcbHideEventMouseUp);
    connect(Memo1, &MemoEdit::EditingFinished, this, &EventsView::PostDescription);
}

void EventsView::Guarded(const std::function<void()>& work) {
    m_dm.ReportStoreErrors(work);
}

void EventsView::PostField(const char* field, const QVariant& value) {
    // Values that ShowSelectedEvent sets into the controls would otherwise be written straight
    // back into the record they came from.
    if (m_showing)
        return;
    Guarded([this, field, value] { PostFieldValue(m_dm.cdsEvents, QLatin1String(field), value); });
}

void EventsView::PostEdit(QLineEdit* edit, const char* field) {
    // Only what the user typed: a box may still show an event the cursor has left.
    if (!edit->isModified())
        return;
    // The flag is cleared before posting, so a later editingFinished or CommitPendingEdits doesn't
    // post the same text twice.
    edit->setModified(false);
    PostField(field, edit->text());
}

void EventsView::PostDescription() {
    // The memo keeps the same rule as the line edits: only an unposted edit is written, and only
    // once.
    if (!Memo1->IsEdited())
        return;
    Memo1->MarkCommitted();
    PostField("Description", Memo1->toPlainText());
}

// Only the text controls can hold unposted input; the other controls post on each change.
void EventsView::CommitPendingEdits() {
    for (const auto& [edit, field] : m_lineEdits)
        PostEdit(edit, field);
    PostDescription();
}

// Unlike the other fields, hiding takes effect in the store at once: the change is posted and
// saved without waiting for the next save.
void EventsView::dbcbHideEventMouseUp() {
    PostField("Hidden", dbcbHideEvent->isChecked());
    m_dm.SaveNow();
}

void EventsView::ShowSelectedEvent() {
    Table& events = m_dm.cdsEvents;
    // Browse means no edit or insert is pending; an inactive or empty table clears and disables
    // the form.
    const bool bHasEvent = events.Active() && !events.IsEmpty() && events.State() == DataSetState::Browse;
    if (!bHasEvent && events.Active() && events.State() != DataSetState::Browse)
        return; // an edit in progress shows once it is posted
    m_showing = true;
    // The form stays enabled only while there is an event to edit.
    m_details->setEnabled(bHasEvent);
    const auto text = [&](const char* field) {
        return bHasEvent ? events.FieldByName(QLatin1String(field)).AsString() : QString();
    };
    // A box is set only when its text differs, because setText would otherwise reset its cursor
    // position and its modified flag.
    for (const auto& [edit, field] : m_lineEdits)
        if (edit->text() != text(field))
            edit->setText(text(field));
    // A type that is not among the items gives index -1, which leaves the combo with no selection.
    dbcbEventType->setCurrentIndex(EventTypes().indexOf(text("QvEventType")));
    dbseCreditHours->setValue(bHasEvent ? events.FieldByName(QStringLiteral("CEHours")).AsInteger() : 0);
    // The minimum date shows the blank special text, so it stands for no event or a null date.
    QDate date = dtpEventDate->minimumDate();
    if (bHasEvent && !events.FieldByName(QStringLiteral("QvEventUTCDate")).IsNull())
        date = DayCountToDateTime(events.FieldByName(QStringLiteral("QvEventUTCDate")).AsDateTime()).date();
    dtpEventDate->setDate(date);
    // With no event, every box is unchecked.
    for (const BoundBox& bound : m_boxes)
        bound.box->setChecked(bHasEvent && events.FieldByName(QLatin1String(bound.field)).AsBoolean());
    Memo1->ShowText(text("Description"));
    m_showing = false;
}

void EventsView::DoShowHiddenEvents() {
    Guarded([this] { m_model->DoShowHiddenEvents(cbShowHiddenEvents->isChecked()); });
}

void EventsView::DoEventsColumnClick(const QString& sHeader) {
    Guarded([this, sHeader] { m_model->DoEventsColumnClick(sHeader); });
    // The indicator is shown after the model has sorted.
    sgEvents->ShowSortIndicator();
}

// Pending text is written to the current event before the new event becomes current, and the form
// is refreshed for the new event afterwards.
void EventsView::btnNewEventClick() {
    CommitPendingEdits();
    Guarded([this] { m_lifecycle.NewEvent(); });
    ShowSelectedEvent();
}

void EventsView::btnSyncEventClick() {
    // The commit runs inside the door's work, so the edits just typed are stored before
    // DoSyncEvents runs.
    m_door.TryRun([this] {
        CommitPendingEdits();
        m_server.DoSyncEvents(true);
    });
}

void EventsView::btnDeleteEventClick() {
    // Pending text is written to the store first, as before any other move of the cursor.
    m_door.TryRun([this] {
        CommitPendingEdits();
        Guarded([this] { m_lifecycle.DoDeleteEvent(); });
    });
}
