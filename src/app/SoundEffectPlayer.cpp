#include "app/SoundEffectPlayer.h"

#include "tracking/DoorSounds.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>

SoundEffectPlayer::SoundEffectPlayer(const CustomFile& customFile, Log log, QObject* parent)
    : QObject(parent), m_log(std::move(log)) {
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    m_hasOutput = !output.isNull();
    for (DoorSound sound : kDoorSounds) {
        auto* effect = new QSoundEffect(output, this);
        m_effects[sound] = effect;
        connect(effect, &QSoundEffect::statusChanged, this, [this, sound, effect] {
            if (effect->status() == QSoundEffect::Error)
                LoadFailed(sound);
        });
        Load(sound, Source(sound, customFile(DoorSoundFileName(sound))));
    }
}

SoundEffectPlayer::~SoundEffectPlayer() = default;

QUrl SoundEffectPlayer::BuiltIn(DoorSound sound) {
    return QUrl(QStringLiteral("qrc:/sounds/") + DoorSoundFileName(sound));
}

// The host's file when it holds a sound the player can take whole; the decoder would wait for
// ever on a file that ends before its data does.
QUrl SoundEffectPlayer::Source(DoorSound sound, const QString& sCustomFile) {
    if (sCustomFile.isEmpty())
        return BuiltIn(sound);
    QFile file(sCustomFile);
    if (file.open(QIODevice::ReadOnly) && IsPlayableWav(file.read(kMaxSoundFileBytes + 1)))
        return QUrl::fromLocalFile(sCustomFile);
    m_log(sCustomFile + QStringLiteral(" is not a WAV file that can be played: the built-in sound is used."));
    return BuiltIn(sound);
}

QSoundEffect* SoundEffectPlayer::Effect(DoorSound sound) const {
    const auto it = m_effects.find(sound);
    return it == m_effects.end() ? nullptr : it->second;
}

void SoundEffectPlayer::Load(DoorSound sound, const QUrl& source) {
    Effect(sound)->setSource(source);
}

// A file of the host's that cannot be played gives way to the built-in sound.
void SoundEffectPlayer::LoadFailed(DoorSound sound) {
    QSoundEffect* effect = Effect(sound);
    if (effect->source() == BuiltIn(sound))
        return;
    m_log(effect->source().toLocalFile() + QStringLiteral(" cannot be played: the built-in sound is used."));
    Load(sound, BuiltIn(sound));
}

void SoundEffectPlayer::Play(DoorSound sound) {
    if (!m_hasOutput) {
        if (!m_silenceLogged)
            m_log(QStringLiteral("No audio output found: the door's sounds stay silent."));
        m_silenceLogged = true;
        return;
    }
    QSoundEffect* effect = Effect(sound);
    // A sound still playing starts again: the newest outcome is the one heard.
    effect->stop();
    effect->play();
}
