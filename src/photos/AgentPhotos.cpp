/*
 * Takes PhotoDownloader's reports of each download's start and end, caching received bytes in
 * cdsAgentData and updating the Track view through TrackingDisplay::Show, which is handed a
 * function that edits the screen state. Only the attendee named by m_state.sCurrentCardSN has a
 * photo shown. Photos for other cards are cached without a word. Status messages go through Shell.
 * DoClearCachedPhotos empties every cached image.
 */
#include "photos/AgentPhotos.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "store/DataModule.h"
#include "tracking/TrackingDisplay.h"

#include <QBuffer>
#include <QImageReader>
#include <QSizeF>

namespace {
const QString kCardSN = QStringLiteral("CardSN");
const QString kImage = QStringLiteral("Image");
} // namespace

AgentPhotos::AgentPhotos(DataModule& dm, TrackingDisplay& display, ProgramState& state, Shell& shell)
    : m_dm(dm), m_display(display), m_state(state), m_shell(shell) {}

void AgentPhotos::AgentProgress(const QString& sCardSN) {
    // Progress for any other card is ignored, so a download for an earlier attendee leaves the
    // shown one alone.
    if (sCardSN != m_state.sCurrentCardSN)
        return;
    const ProgramState& state = m_state;
    // While the download runs, a loader shows in a box of the full maximum size, with no picture.
    m_display.Show([&state](TrackingScreenState& s) {
        s.photoLoaderVisible = true;
        s.photo = QImage();
        s.placeholderPhoto = false;
        s.photoWidth = state.fMaxPhotoWidth;
        s.photoHeight = state.fMaxPhotoHeight;
        s.photoVisible = true;
    });
}

void AgentPhotos::AgentImage(const TAgentImage& image) {
    // Caching comes first and does not depend on the attendee being shown. A failed download or an
    // empty body is never cached.
    if (image.ImageData && !image.ImageData->isEmpty())
        m_dm.ReportStoreErrors([&] { Cache(image.CardSN, *image.ImageData); });
    if (image.CardSN == m_state.sCurrentCardSN)
        ShowOnTrack(image);
}

void AgentPhotos::Cache(const QString& sCardSN, const QByteArray& bytes) {
    Table& agentData = m_dm.cdsAgentData;
    // When the table already sits, unedited, on this card's record, that record is edited in
    // place. Otherwise SetAgentValue stores the image by card. Either way Save follows.
    if (agentData.State() == DataSetState::Browse && !agentData.IsEmpty() &&
        agentData.FieldByName(kCardSN).AsString() == sCardSN)
        CacheInCurrentRecord(sCardSN, bytes);
    else
        m_dm.SetAgentValue(sCardSN, kImage, bytes);
    m_dm.Save();
}

void AgentPhotos::CacheInCurrentRecord(const QString& sCardSN, const QByteArray& bytes) {
    Table& agentData = m_dm.cdsAgentData;
    agentData.Edit();
    agentData.FieldByName(kImage).SetAsBytes(bytes);
    agentData.Post();
    // The pending card is cleared before the callback, so a later image for the same card shows no
    // winner again. Only the in-place path reaches this.
    if (!m_state.sPendingWinnerCardSN.isEmpty() && sCardSN == m_state.sPendingWinnerCardSN) {
        m_state.sPendingWinnerCardSN.clear();
        if (m_popupWinner)
            m_popupWinner();
    }
}

void AgentPhotos::ShowOnTrack(const TAgentImage& image) {
    // The loader goes in every case.
    m_display.Show([](TrackingScreenState& s) { s.photoLoaderVisible = false; });
    // No data carries the downloader's own error; an empty body gets a generic message.
    if (!image.ImageData) {
        m_shell.Status(image.Error, true);
        m_display.ClearAgentPhoto();
    } else if (image.ImageData->isEmpty()) {
        m_display.Show([](TrackingScreenState& s) { s.photoVisible = false; });
        m_shell.Status(QStringLiteral("Failed to load agent image."), true);
    } else {
        ShowPicture(*image.ImageData);
    }
}

void AgentPhotos::ShowPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QImage picture = reader.read();
    // Bytes Qt cannot decode hide the photo and show the reader's error.
    if (picture.isNull()) {
        m_display.Show([](TrackingScreenState& s) { s.photoVisible = false; });
        m_shell.Status(reader.errorString(), true);
        return;
    }
    // The largest box of the picture's shape within the photo box.
    const QSizeF box =
        QSizeF(picture.size())
            .scaled(QSizeF(m_state.fMaxPhotoWidth, m_state.fMaxPhotoHeight), Qt::KeepAspectRatio);
    m_display.Show([&](TrackingScreenState& s) {
        s.photoWidth = float(box.width());
        s.photoHeight = float(box.height());
        s.photo = picture;
        s.placeholderPhoto = false;
        s.photoVisible = true;
    });
}

void AgentPhotos::DoClearCachedPhotos() {
    m_shell.Status(QStringLiteral("Deleting cached photos..."), true);
    int removed = 0;
    m_dm.ReportStoreErrors([&] {
        std::unique_ptr<Cursor> photos = m_dm.cdsAgentData.Clone();
        for (photos->First(); !photos->Eof(); photos->Next()) {
            // Rows with no image are skipped, so the count is of photos actually cleared.
            if (photos->FieldByName(kImage).IsNull())
                continue;
            photos->Edit();
            photos->FieldByName(kImage).Clear();
            photos->Post();
            ++removed;
        }
    });
    // The count covers the rows cleared before the loop ended.
    m_shell.Status(QStringLiteral("Deleted %1 cached photos.").arg(removed), true);
}
