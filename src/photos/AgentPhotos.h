#pragma once

#include "photos/PhotoDownloader.h"

#include <functional>

class DataModule;
class Shell;
class TrackingDisplay;
struct ProgramState;

// What becomes of downloaded photos: cached in AgentData, shown on the Track view when they
// belong to the attendee shown there, and failures reported. Also empties the cache.
class AgentPhotos : public PhotoResults {
public:
    AgentPhotos(DataModule& dm, TrackingDisplay& display, ProgramState& state, Shell& shell);

    // Shows the winner again once the pending winner's photo is cached.
    void SetPopupWinner(std::function<void()> popupWinner) { m_popupWinner = std::move(popupWinner); }

    void AgentProgress(const QString& sCardSN) override;
    void AgentImage(const TAgentImage& image) override;
    void DoClearCachedPhotos();

private:
    void Cache(const QString& sCardSN, const QByteArray& bytes);
    void CacheInCurrentRecord(const QString& sCardSN, const QByteArray& bytes);
    void ShowOnTrack(const TAgentImage& image);
    void ShowPicture(const QByteArray& bytes);

    DataModule& m_dm;
    TrackingDisplay& m_display;
    ProgramState& m_state;
    Shell& m_shell;
    std::function<void()> m_popupWinner;
};
