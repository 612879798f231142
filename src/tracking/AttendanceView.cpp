/*
 * Builds the attendance panel: a searchable list with a column menu, and an attendee strip with
 * names, photo, notes editor and report buttons. Subscriptions keep the strip in step with the
 * attendance table: scrolls and view changes refresh names and notes, a scroll also decides the
 * photo, and a photo arriving in the agent cache replaces the busy bar. Edited notes are posted
 * before a save, a scroll or a re-sort, and when editing finishes, so typing is never written to
 * another row. Store errors from list actions and photo lookups go through
 * DataModule::ReportStoreErrors.
 */
#include "tracking/AttendanceView.h"

#include "core/ProgramState.h"
#include "store/DataModule.h"
#include "store/FieldEditing.h"
#include "tracking/CursorTableView.h"
#include "tracking/ListSearch.h"
#include "tracking/ListSearchBar.h"
#include "ui/Labels.h"
#include "ui/MemoEdit.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The photo box size; the busy bar and the notes height are laid out from it.
const QSize kPhotoSize(99, 132);
const int kNotesLength = 65535;
const QString kNotes = QStringLiteral("Notes");

} // namespace

AttendanceView::AttendanceView(DataModule& dm, const ProgramState& state, Shell& shell, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_state(state), m_shell(shell) {
    setObjectName(QStringLiteral("AttendanceView"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(BuildList(), 1);
    column->addWidget(BuildAttendee());
    // Runs after BuildList because the menu is built from m_model's columns.
    BuildColumnMenu();

    Table& attendance = m_dm.cdsAttendance;
    m_subscriptions.Add(attendance.AfterScroll, [this](Cursor&) { cdsAttendanceAfterScroll(); });
    m_subscriptions.Add(attendance.ViewChanged, [this](Cursor&) { ShowAttendee(); });
    // Only the list's own posts move it to another attendee. A sync posts thousands of rows
    // through a cursor of its own: each would otherwise read the whole list anew, and the list
    // hears of them anyway (ViewChanged).
    m_subscriptions.Add(attendance.AfterPost(), [this](Cursor& posted) {
        if (&posted == &m_dm.cdsAttendance)
            ShowAttendee();
    });
    // A photo that arrives in the cache replaces the busy indicator.
    m_subscriptions.Add(m_dm.cdsAgentData.ViewChanged, [this](Cursor&) {
        // The empty fetch function only checks the cache and never starts another download.
        // Nothing changes unless the busy bar is showing and the photo is now there.
        if (isVisible() && imgAgentLoader->isVisible() &&
            ShowAttendeePhoto(m_dm.cdsAgentData, SelectedCardSN(), m_state, {}) == AttendeePhotoShown::Photo)
            ShowPhoto(AttendeePhotoShown::Photo);
    });
    // Notes are committed before a save and before the cursor leaves the row they belong to.
    m_subscriptions.Add(m_dm.BeforeSave(), [this] { CommitNotes(); });
    m_subscriptions.Add(m_dm.cdsAttendance.BeforeScroll, [this](Cursor&) { CommitNotes(); });
    ShowAttendee();
}

AttendanceView::~AttendanceView() = default;

QWidget* AttendanceView::BuildList() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_model = new AttendanceListModel(m_dm.cdsAttendance, this);
    sgAttendance = new CursorTableView(m_model, panel);
    sgAttendance->setObjectName(QStringLiteral("sgAttendance"));
    // Errors raised by the list's own actions are reported through the data module instead of
    // escaping the event loop.
    sgAttendance->SetGuard([this](const std::function<void()>& work) { Guarded(work); });
    sgAttendance->Search().SetSearchFields(
        {"FirstName", "LastName", "Company", "EmailAddress", "CardSN", "ExternalID"});
    connect(sgAttendance, &CursorTableView::HeaderClicked, this, &AttendanceView::DoAttendanceColumnClick);
    searchAttendance = new ListSearchBar(
        *sgAttendance, QStringLiteral("Search name, company, e-mail, card or member ID (Ctrl+K)"), panel);
    searchAttendance->setObjectName(QStringLiteral("searchAttendance"));
    column->addWidget(searchAttendance);
    column->addLayout(row, 1);
    row->addWidget(sgAttendance, 1);

    auto* edge = new QVBoxLayout;
    btnColumns = new QToolButton(panel);
    btnColumns->setObjectName(QStringLiteral("btnColumns"));
    btnColumns->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnColumns->setToolTip(QStringLiteral("Columns"));
    connect(btnColumns, &QToolButton::clicked, this, &AttendanceView::btnColumnsClick);
    edge->addWidget(btnColumns);
    edge->addStretch(1);
    row->addLayout(edge);
    return panel;
}

QWidget* AttendanceView::BuildAttendee() {
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout;
    dbtFirstName = NewLabel(panel, QStringLiteral("dbtFirstName"));
    dbtLastName = NewLabel(panel, QStringLiteral("dbtLastName"));
    names->addWidget(dbtFirstName);
    names->addWidget(dbtLastName);
    names->addStretch(1);
    row->addLayout(names);

    imgAgentImage = new QLabel(panel);
    imgAgentImage->setObjectName(QStringLiteral("imgAgentImage"));
    imgAgentImage->setFixedSize(kPhotoSize);
    imgAgentImage->setAlignment(Qt::AlignCenter);
    imgAgentLoader = new QProgressBar(imgAgentImage);
    imgAgentLoader->setObjectName(QStringLiteral("imgAgentLoader"));
    // A range of 0 to 0 makes the bar an indefinite busy indicator. Its geometry centres it in the
    // photo box: at 99 by 132 it is 79 wide and 16 high, at x 10 and y 58.
    imgAgentLoader->setRange(0, 0);
    imgAgentLoader->setTextVisible(false);
    imgAgentLoader->setGeometry(10, kPhotoSize.height() / 2 - 8, kPhotoSize.width() - 20, 16);
    imgAgentLoader->hide();
    imgAgentImage->hide();
    row->addWidget(imgAgentImage);

    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("Attendee Notes:"), panel));
    dbNotes = new MemoEdit(kNotesLength, panel);
    dbNotes->setObjectName(QStringLiteral("dbNotes"));
    // 112 pixels, 20 fewer than the photo height.
    dbNotes->setFixedHeight(kPhotoSize.height() - 20);
    connect(dbNotes, &MemoEdit::EditingFinished, this, &AttendanceView::CommitNotes);
    notes->addWidget(dbNotes);
    row->addLayout(notes, 1);
    row->addLayout(BuildReportButtons(panel));
    return panel;
}

QLayout* AttendanceView::BuildReportButtons(QWidget* panel) {
    auto* buttons = new QVBoxLayout;
    btnExportCSV = new QPushButton(QStringLiteral("Export CSV"), panel);
    btnExportCSV->setObjectName(QStringLiteral("btnExportCSV"));
    btnRandomSelect = new QPushButton(QStringLiteral("Random Select"), panel);
    btnRandomSelect->setObjectName(QStringLiteral("btnRandomSelect"));
    buttons->addWidget(btnExportCSV);
    buttons->addWidget(btnRandomSelect);
    buttons->addStretch(1);
    return buttons;
}

void AttendanceView::BuildColumnMenu() {
    pmColumns = new QMenu(this);
    pmColumns->setObjectName(QStringLiteral("pmColumns"));
    // Every column except ExternalID gets a check item that starts checked. Toggling an item hides
    // or shows its column and then saves settings when a saver is set.
    for (const ListColumn& column : m_model->Columns()) {
        if (column.header == QLatin1String("ExternalID"))
            continue; // always shown
        QAction* item = pmColumns->addAction(column.header);
        item->setObjectName(QStringLiteral("miColumn") + column.header);
        item->setCheckable(true);
        item->setChecked(true);
        const QString sField = column.field;
        connect(item, &QAction::triggered, this, [this, sField](bool bChecked) {
            ShowAttendanceColumn(sField, bChecked);
            if (m_saveSettings)
                m_saveSettings();
        });
    }
}

void AttendanceView::Guarded(const std::function<void()>& work) {
    m_dm.ReportStoreErrors(work);
}

void AttendanceView::ShowAttendanceColumn(const QString& sFieldName, bool bShow) {
    // An unknown field is ignored. Matching menu items are found by header text and set to agree
    // with the column.
    const int column = m_model->ColumnOfField(sFieldName);
    if (column < 0)
        return;
    sgAttendance->setColumnHidden(column, !bShow);
    for (QAction* item : pmColumns->actions())
        if (item->text() == m_model->Columns().at(column).header)
            item->setChecked(bShow);
}

bool AttendanceView::AttendanceColumnShown(const QString& sFieldName) const {
    const int column = m_model->ColumnOfField(sFieldName);
    return column >= 0 && !sgAttendance->isColumnHidden(column);
}

void AttendanceView::btnColumnsClick() {
    pmColumns->popup(QCursor::pos());
}

void AttendanceView::DoAttendanceColumnClick(const QString& sHeader) {
    // Notes are committed first, because re-sorting moves the cursor to another row.
    CommitNotes();
    Guarded([this, sHeader] { m_model->DoAttendanceColumnClick(sHeader); });
    sgAttendance->ShowSortIndicator();
}

void AttendanceView::ShowAttendee() {
    Table& attendance = m_dm.cdsAttendance;
    // While a record is being edited the strip is left alone; AfterPost or ViewChanged redraws it.
    if (attendance.Active() && attendance.State() != DataSetState::Browse)
        return; // an edit in progress shows once it is posted
    const bool bHasRow = attendance.Active() && !attendance.IsEmpty();
    const auto text = [&](const QString& sField) {
        return bHasRow ? attendance.FieldByName(sField).AsString() : QString();
    };
    dbtFirstName->setText(text(QStringLiteral("FirstName")));
    dbtLastName->setText(text(QStringLiteral("LastName")));
    dbNotes->ShowText(text(kNotes));
    dbNotes->setEnabled(bHasRow);
}

void AttendanceView::cdsAttendanceAfterScroll() {
    ShowAttendee();
    // The photo is decided only while visible; showEvent runs this again when the view appears.
    if (!isVisible())
        return;
    AttendeePhotoShown shown = AttendeePhotoShown::Hidden;
    Guarded(
        [&] { shown = ShowAttendeePhoto(m_dm.cdsAgentData, SelectedCardSN(), m_state, m_getAgentPhoto); });
    ShowPhoto(shown);
}

QString AttendanceView::SelectedCardSN() const {
    Table& attendance = m_dm.cdsAttendance;
    if (!attendance.Active() || attendance.IsEmpty())
        return QString();
    return attendance.FieldByName(QStringLiteral("CardSN")).AsString();
}

void AttendanceView::ShowPhoto(AttendeePhotoShown shown) {
    // The image label is shown for Loading as well, as the frame the busy bar sits in. The picture
    // comes from the agent cache's current row, where ShowAttendeePhoto's Locate left it, and is
    // scaled to fit with its aspect kept.
    imgAgentLoader->setVisible(shown == AttendeePhotoShown::Loading);
    imgAgentImage->setVisible(shown != AttendeePhotoShown::Hidden);
    m_shownPhoto = QPixmap();
    if (shown == AttendeePhotoShown::Photo)
        m_shownPhoto.loadFromData(m_dm.cdsAgentData.FieldByName(QStringLiteral("Image")).AsBytes());
    imgAgentImage->setPixmap(m_shownPhoto.isNull() ? QPixmap()
                                                   : m_shownPhoto.scaled(kPhotoSize, Qt::KeepAspectRatio,
                                                                         Qt::SmoothTransformation));
}

void AttendanceView::CommitNotes() {
    // Only what the user typed: the box may still show a row the cursor has left.
    if (!dbNotes->IsEdited())
        return;
    // Marked before posting, so a call reached again while posting finds nothing left to commit.
    dbNotes->MarkCommitted();
    Guarded([this] { PostFieldValue(m_dm.cdsAttendance, kNotes, dbNotes->toPlainText()); });
}

void AttendanceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up on the photo, which scrolls skip while the view is hidden.
    cdsAttendanceAfterScroll();
}
