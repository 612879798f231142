#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>

// What closing the main window does, in order: stop the timers that could start new work,
// let running work settle, save the tables, save the settings.
class CloseSequence {
public:
    void AddTimerToStop(QTimer* timer) { m_timers.append(timer); }
    void AddStopStep(std::function<void()> step) { m_stopSteps.push_back(std::move(step)); }
    // The table save answers whether everything reached the disk.
    void SetSaveTables(std::function<bool()> save) { m_saveTables = std::move(save); }
    void SetSaveSettings(std::function<void()> save) { m_saveSettings = std::move(save); }
    void SetSettleMilliseconds(int ms) { m_settleMs = ms; }

    // Runs once; later calls do nothing so a second close request cannot save twice.
    void Run();
    // False when the tables could not be saved: the program then ends with a failure code.
    bool TablesSaved() const { return m_tablesSaved; }

private:
    QList<QPointer<QTimer>> m_timers;
    std::vector<std::function<void()>> m_stopSteps;
    std::function<bool()> m_saveTables;
    std::function<void()> m_saveSettings;
    int m_settleMs = 500;
    bool m_hasRun = false;
    bool m_tablesSaved = true;
};
