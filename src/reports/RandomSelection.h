#pragma once

// "Random Select" on the Attendance view: draws one attendee of the selected event, runs the
// list down to the winner, logs the name and shows the winner's pop-up.
//
// Each person (card number, or e-mail address without a card; letter case aside) is drawn at
// most once per run of the program, whatever the event, until everyone eligible has been drawn
// and the user starts over.

#include <QString>
#include <QStringList>
#include <functional>
#include <set>

class DataModule;
class Shell;
struct ProgramState;

// An attendee's identity for the drawing: the card number, or the e-mail address without one.
QString PersonKey(const QString& sCardSN, const QString& sEmailAddress);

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

    // Keys of the list's rows in display order, leaving out empty keys and, unless
    // bEveryone, people drawn before.
    QStringList Candidates(bool bEveryone) const;
    bool AskToStartOver();
    void RunDownTo(int k, const QString& sKey);
    bool CurrentRowHolds(const QString& sKey);
    void AnnounceWinner();

    DataModule& m_dm;
    ProgramState& m_state;
    Shell& m_shell;
    std::set<QString, CaseInsensitiveLess> m_selected;
    std::function<void()> m_popupWinner;
    std::function<int(int)> m_draw;
    std::function<void(int)> m_pause;
};
