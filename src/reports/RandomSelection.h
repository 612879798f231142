#pragma once

// "Random Select" on the Attendance view: draws one attendee of the selected event, runs the
// list down to the winner, logs the name and shows the winner's pop-up.
//
// Only attendees with a check-in time take part. Each person (card number, or e-mail address
// without a card, or the row itself without either; letter case aside) is drawn at most once
// per run of the program, whatever the event, until everyone eligible has been drawn and the
// user starts over.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <set>

class DataModule;
class Shell;
struct ProgramState;

// An attendee's identity for the drawing: the card number when there is a real card, else the
// e-mail address, else the row (its AttendanceID).
QString PersonKey(const QString& sCardSN, const QString& sEmailAddress, const QVariant& attendanceID);

// A uniform pick from 0 .. count - 1 by a generator seeded from a fine-grained clock.
int DrawIndex(int count);

class RandomSelection {
public:
    RandomSelection(DataModule& dm, ProgramState& state, Shell& shell);

    void DoRandomSelect();

    // Shows the pop-up for the current attendance row.
    void SetPopupWinner(std::function<void()> popupWinner) { m_popupWinner = std::move(popupWinner); }
    // Replace the random pick and the waits between the list's steps (tests).
    void SetDraw(std::function<int(int count)> draw) { m_draw = std::move(draw); }
    void SetPause(std::function<void(int ms)> pause) { m_pause = std::move(pause); }

    bool WasSelected(const QString& sKey) const { return m_selected.count(sKey) > 0; }

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString& a, const QString& b) const {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };

    // One row that may be drawn: its person's key and its place in the list.
    struct Candidate {
        QString sKey;
        int position;
        QVariant attendanceID;
    };

    // The list's checked-in rows in display order, leaving out, unless bEveryone, people drawn
    // before.
    QList<Candidate> Candidates(bool bEveryone) const;
    bool AskToStartOver();
    void RunDownTo(const Candidate& winner);
    void AnnounceWinner(const QString& sKey);

    DataModule& m_dm;
    ProgramState& m_state;
    Shell& m_shell;
    std::set<QString, CaseInsensitiveLess> m_selected;
    std::function<void()> m_popupWinner;
    std::function<int(int)> m_draw;
    std::function<void(int)> m_pause;
};
