#pragma once

#include "core/SoundPlayer.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>

class QSoundEffect;

// The door's sounds through the sound card. Each is loaded once, at start, from the host's own
// file when there is one and from the built-in sounds otherwise, so playing starts at once.
// Without an audio output nothing is played, and the first sound asked for says why.
class SoundEffectPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    using CustomFile = std::function<QString(const QString& sFileName)>;
    using Log = std::function<void(const QString& sLine)>;

    // customFile gives the path of the host's file of that name, or an empty text; log receives
    // one line for each thing that keeps a sound from being heard.
    SoundEffectPlayer(const CustomFile& customFile, Log log, QObject* parent = nullptr);
    ~SoundEffectPlayer() override;

    void Play(DoorSound sound) override;
    bool HasOutput() const { return m_hasOutput; }
    QSoundEffect* Effect(DoorSound sound) const;

    static QUrl BuiltIn(DoorSound sound);

private:
    QUrl Source(DoorSound sound, const QString& sCustomFile);
    void Load(DoorSound sound, const QUrl& source);
    void LoadFailed(DoorSound sound);

    Log m_log;
    bool m_hasOutput = false;
    bool m_silenceLogged = false;
    std::map<DoorSound, QSoundEffect*> m_effects;
};
