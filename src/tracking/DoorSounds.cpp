/*
 * Maps each door sound to its WAV file name and accepts a host's file only after walking its RIFF
 * chunks. A file must have a PCM format chunk the player supports and a non-empty data chunk that
 * lies wholly inside the file. Play stays silent unless a player is set, the host has Sounds on,
 * and the door is not busy with layout or a draw.
 */
#include "tracking/DoorSounds.h"

#include "core/ProgramState.h"

#include <QtEndian>

namespace {
// Each chunk starts with a 4-byte id and a 4-byte little-endian size.
constexpr qint64 kChunkHeader = 8;

// These reads do no bounds checks, so callers keep every offset inside the bytes.
quint32 Le32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 Le16(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The "fmt " chunk's body: PCM, a channel count and a sample size the player knows.
bool PlayableFormat(const QByteArray& bytes, qint64 body, quint32 size) {
    // A body under 16 bytes is rejected, which keeps the read of the bit depth at offset 14 inside
    // the chunk.
    if (size < 16)
        return false;
    const quint16 format = Le16(bytes, body);
    const quint16 channels = Le16(bytes, body + 2);
    const quint16 bits = Le16(bytes, body + 14);
    // Format tag 1 is PCM.
    return format == 1 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16 || bits == 32);
}
} // namespace

QString DoorSoundFileName(DoorSound sound) {
    switch (sound) {
    case DoorSound::CheckedIn:
        return QStringLiteral("CheckedIn.wav");
    case DoorSound::CheckedOut:
        return QStringLiteral("CheckedOut.wav");
    case DoorSound::Question:
        return QStringLiteral("Question.wav");
    case DoorSound::Error:
        break;
    }
    // Error, and any value the switch does not return for, falls through to Error.wav.
    return QStringLiteral("Error.wav");
}

bool IsPlayableWav(const QByteArray& bytes) {
    const qint64 total = bytes.size();
    // The 12-byte header holds "RIFF", a size and "WAVE". Smaller files and files over the size
    // cap are refused before any chunk is read.
    if (total < 12 || total > kMaxSoundFileBytes || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    bool formatSeen = false;
    for (qint64 at = 12; at + kChunkHeader <= total;) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = Le32(bytes, at + 4);
        const qint64 body = at + kChunkHeader;
        // A chunk that claims more bytes than the file holds rejects the whole file.
        if (body + qint64(size) > total)
            return false;
        if (id == "fmt ") {
            if (!PlayableFormat(bytes, body, size))
                return false;
            formatSeen = true;
        } else if (id == "data") {
            // A data chunk that comes before any fmt chunk, or that is empty, fails. Chunks after
            // the data chunk are never read.
            return formatSeen && size > 0;
        }
        // Chunks are padded to an even length.
        at = body + qint64(size) + (size & 1);
    }
    // Reaching the end without a data chunk means the file is not playable.
    return false;
}

bool DoorBusyElsewhere(const ProgramState& state) {
    return state.bLayoutMode || state.bDrawingInProgress;
}

void DoorSounds::Play(DoorSound sound) {
    // With no player set, every sound is dropped.
    if (m_player && m_state.bSounds && !DoorBusyElsewhere(m_state))
        m_player->Play(sound);
}
