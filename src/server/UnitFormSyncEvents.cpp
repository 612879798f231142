/*
 * Builds the dialog with fixed positions and tracks which option the user confirms. Prepare
 * readies one showing: it adds or removes the Selected row, checks the last confirmed option, sets
 * first-use values and takes a snapshot of count, date and option. Sync copies the clicked option
 * into the confirmed one. Finish then returns the checked choice, or on Cancel restores and
 * returns the snapshot. The confirmed option lives in this object, so it lasts as long as the
 * dialog does.
 */
#include "server/UnitFormSyncEvents.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {
// Showing the Selected row adds this many pixels to the window and group box and moves the buttons
// down by it; hiding takes them back.
constexpr int kSelectedRowHeight = 30;
// A name longer than 25 characters shows its first 20 plus "...", e.g. a 30-character name becomes
// 23 characters.
constexpr int kLongestName = 25;
constexpr int kShortenedName = 20;

// Sets name and geometry in one call and returns the widget as its own type, so the result can be
// stored straight into a typed member.
template <typename Widget> Widget* Named(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

void MoveDown(QWidget* widget, int dy) {
    widget->move(widget->x(), widget->y() + dy);
}
} // namespace

TfrmSyncEvents::TfrmSyncEvents(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSyncEvents"));
    setWindowTitle(QStringLiteral("Sync Events"));
    setFixedSize(340, 150);
    gbSelect =
        Named(new QGroupBox(QStringLiteral("Select Events to Sync"), this), "gbSelect", {8, 8, 324, 100});
    rbAll = Named(new QRadioButton(QStringLiteral("All"), gbSelect), "rbAll", {12, 20, 150, 22});
    rbLast = Named(new QRadioButton(QStringLiteral("Last"), gbSelect), "rbLast", {12, 46, 60, 22});
    seLastEvents = Named(new QSpinBox(gbSelect), "seLastEvents", {76, 45, 64, 24});
    seLastEvents->setRange(1, 999);
    seLastEvents->setSingleStep(1);
    lblEvents = Named(new QLabel(QStringLiteral("Events"), gbSelect), "lblEvents", {146, 46, 60, 22});
    rbDated = Named(new QRadioButton(QStringLiteral("Events Dated On or After"), gbSelect), "rbDated",
                    {12, 72, 186, 22});
    dtpAfterDate = Named(new QDateEdit(gbSelect), "dtpAfterDate", {200, 71, 116, 24});
    dtpAfterDate->setCalendarPopup(true);
    // Placed at y 98 in a group box only 100 high; setShowSelected grows the box before showing
    // the row.
    rbSelected = Named(new QRadioButton(gbSelect), "rbSelected", {12, 98, 304, 22});
    rbSelected->hide();
    btnOK = Named(new QPushButton(QStringLiteral("Sync"), this), "btnOK", {172, 116, 75, 26});
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", {257, 116, 75, 26});
    btnOK->setDefault(true);

    // clicked is emitted only for user activation, not for setChecked from code, so
    // selectedRadioButton records what the user clicked.
    connect(rbAll, &QRadioButton::clicked, this, [this] { selectedRadioButton = SyncOption::All; });
    connect(rbLast, &QRadioButton::clicked, this, [this] { selectedRadioButton = SyncOption::Last; });
    connect(rbDated, &QRadioButton::clicked, this, [this] { selectedRadioButton = SyncOption::Dated; });
    connect(rbSelected, &QRadioButton::clicked, this, [this] { selectedRadioButton = SyncOption::Selected; });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSyncEvents::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSyncEvents::btnCancelClick);
}

// All, and any other value, falls back to rbAll.
QRadioButton* TfrmSyncEvents::Button(SyncOption option) const {
    switch (option) {
    case SyncOption::Last:
        return rbLast;
    case SyncOption::Dated:
        return rbDated;
    case SyncOption::Selected:
        return rbSelected;
    case SyncOption::All:
        break;
    }
    return rbAll;
}

// The radio buttons share one group box and are exclusive, so at most one is checked; none checked
// counts as All.
SyncOption TfrmSyncEvents::CheckedOption() const {
    for (const SyncOption option : {SyncOption::Last, SyncOption::Dated, SyncOption::Selected})
        if (Button(option)->isChecked())
            return option;
    return SyncOption::All;
}

void TfrmSyncEvents::setShowSelected(bool showSelected) {
    // Returns when the row already matches, so the 30-pixel shift happens once per change: a
    // 150-high window becomes 180 when shown and goes back to 150 when hidden.
    if (showSelected == !rbSelected->isHidden())
        return;
    const int dy = showSelected ? kSelectedRowHeight : -kSelectedRowHeight;
    setFixedSize(width(), height() + dy);
    gbSelect->resize(gbSelect->width(), gbSelect->height() + dy);
    MoveDown(btnOK, dy);
    MoveDown(btnCancel, dy);
    rbSelected->setVisible(showSelected);
}

void TfrmSyncEvents::setEventName(const QString& eventName) {
    const QString name =
        eventName.size() > kLongestName ? eventName.left(kShortenedName) + QStringLiteral("...") : eventName;
    rbSelected->setText(QStringLiteral("Selected Event (") + name + QLatin1Char(')'));
}

void TfrmSyncEvents::setDefault() {
    // On the first call, with nothing confirmed yet, All becomes both the clicked and the
    // confirmed option.
    if (!currentSelectedRadioButton) {
        currentSelectedRadioButton = SyncOption::All;
        selectedRadioButton = SyncOption::All;
    }
    Button(*currentSelectedRadioButton)->setChecked(true);
}

void TfrmSyncEvents::setDefaultSelected(bool defaultSelected) {
    // Overrides the confirmed option when asked: the Selected row if it is shown, otherwise All.
    if (defaultSelected)
        (rbSelected->isHidden() ? rbAll : rbSelected)->setChecked(true);
}

void TfrmSyncEvents::Prepare(const SyncEventsRequest& request) {
    setShowSelected(request.bShowSelected);
    if (request.bShowSelected)
        setEventName(request.sEventName);
    setDefault();
    setDefaultSelected(request.bDefaultSelected);
    // Seven days before today and a count of 1 are set only on the first Prepare; later showings
    // keep what the user last left.
    if (!m_bDefaulted) {
        dtpAfterDate->setDate(request.today.addDays(-7));
        seLastEvents->setValue(1);
        m_bDefaulted = true;
    }
    const SyncOption checked = CheckedOption();
    // The snapshot Cancel restores; Selected is remembered as All, so Cancel never returns the
    // per-event choice.
    m_remembered = {seLastEvents->value(), dtpAfterDate->date(),
                    checked == SyncOption::Selected ? SyncOption::All : checked};
}

SyncEventsResult TfrmSyncEvents::Finish(bool bAccepted) {
    if (bAccepted)
        return {mrOk, CheckedOption(), seLastEvents->value(), dtpAfterDate->date()};
    // The widgets are reset to the snapshot, so the next showing starts from the values held
    // before this one.
    seLastEvents->setValue(m_remembered.iLastEvents);
    dtpAfterDate->setDate(m_remembered.dtAfterDate);
    Button(m_remembered.option)->setChecked(true);
    return {mrCancel, m_remembered.option, m_remembered.iLastEvents, m_remembered.dtAfterDate};
}

void TfrmSyncEvents::btnOKClick() {
    // Only Sync makes the clicked option the one setDefault checks next time; Cancel leaves the
    // confirmed option as it was.
    currentSelectedRadioButton = selectedRadioButton;
    accept();
}

void TfrmSyncEvents::btnCancelClick() {
    reject();
}
