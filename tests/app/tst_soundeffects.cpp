// The door's sounds through Qt Multimedia, as the running program loads them. The machine may
// have no audio output: then nothing plays, one line says why, and nothing fails.
#include "ToneWav.h"
#include "app/SoundEffectPlayer.h"
#include "tracking/DoorSounds.h"

#include <QFile>
#include <QGuiApplication>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

namespace {
void Write(const QString& sPath, const QByteArray& bytes) {
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestSoundEffects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInSoundsLoadAndPlay();
    void hostFilesReplaceBuiltInOnes();
};

void TestSoundEffects::builtInSoundsLoadAndPlay() {
    Q_INIT_RESOURCE(sounds);
    QStringList log;
    SoundEffectPlayer player([](const QString&) { return QString(); },
                             [&log](const QString& sLine) { log << sLine; });
    for (DoorSound sound : kDoorSounds) {
        QSoundEffect* effect = player.Effect(sound);
        QCOMPARE(effect->source(), SoundEffectPlayer::BuiltIn(sound));
        QTRY_COMPARE(effect->status(), QSoundEffect::Ready);
        player.Play(sound);
        if (player.HasOutput())
            QTRY_VERIFY(effect->isPlaying());
        else
            QVERIFY(!effect->isPlaying());
    }
    // One line when there is no audio output, and nothing else either way.
    QCOMPARE(log.size(), player.HasOutput() ? 0 : 1);
}

void TestSoundEffects::hostFilesReplaceBuiltInOnes() {
    Q_INIT_RESOURCE(sounds);
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("CheckedIn.wav")), ToneWav());
    Write(dir.filePath(QStringLiteral("Error.wav")), "not a sound");
    QStringList log;
    SoundEffectPlayer player(
        [&dir](const QString& sFileName) {
            const QString sPath = dir.filePath(sFileName);
            return QFile::exists(sPath) ? sPath : QString();
        },
        [&log](const QString& sLine) { log << sLine; });
    QSoundEffect* checkedIn = player.Effect(DoorSound::CheckedIn);
    QCOMPARE(checkedIn->source(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("CheckedIn.wav"))));
    QTRY_COMPARE(checkedIn->status(), QSoundEffect::Ready);
    QCOMPARE(player.Effect(DoorSound::CheckedOut)->source(),
             SoundEffectPlayer::BuiltIn(DoorSound::CheckedOut));
    // A file that is no sound gives way to the built-in one, and says so once.
    QSoundEffect* error = player.Effect(DoorSound::Error);
    QCOMPARE(error->source(), SoundEffectPlayer::BuiltIn(DoorSound::Error));
    QTRY_COMPARE(error->status(), QSoundEffect::Ready);
    QCOMPARE(log.filter(QStringLiteral("Error.wav is not a WAV file")).size(), 1);
    QCOMPARE(log.size(), 1);
}

QTEST_MAIN(TestSoundEffects)
#include "tst_soundeffects.moc"
