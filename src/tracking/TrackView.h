#pragma once

#include "tracking/TrackingScreen.h"

#include <QHash>
#include <QWidget>

class BackgroundPicture;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TrackingInput;

// The Track view: the kiosk screen at the door. It renders the TrackingScreen state and hands
// the entry box's events to TrackingInput. Controls sit at their designed places; layout mode may
// move them.
class TrackView : public QWidget {
    Q_OBJECT
public:
    TrackView(TrackingScreen& screen, TrackingInput& input, QWidget* parent = nullptr);
    ~TrackView() override;

    // Centres the busy indicator over the photo.
    void CenterLoader();
    // Colours as ARGB values: the labels' and entry box's text, the fill behind the entry box's
    // text (transparent at alpha 0) and the photo's border.
    void ApplyColors(quint32 clrText, quint32 clrEditBoxBackground, quint32 clrPhotoBorder);
    // The fill of the view behind the background picture, as an ARGB value.
    void ApplyBackgroundColor(quint32 clrBackground);

    BackgroundPicture* imgBackground = nullptr;
    QLabel* lblCardSNEmailAddress = nullptr;
    QLineEdit* edtCardSN = nullptr;
    QProgressBar* imgSerialNumberLoader = nullptr;
    QPushButton* btnOK = nullptr;
    QLabel* imgCheckedIn = nullptr;
    QLabel* imgCheckedOut = nullptr;
    QLabel* imgError = nullptr;
    QLabel* lblFirstName = nullptr;
    QLabel* lblLastName = nullptr;
    QLabel* lblCompanyName = nullptr;
    QLabel* lblAgentStatus = nullptr;
    QLabel* lblAdditionalInfo = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* imgAgent = nullptr;
    QProgressBar* imgLoader = nullptr;
    QLabel* imgShinyHappyPerson = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* AddLabel(const char* name, QPoint at, int pointSize, bool bold);
    QLabel* AddBanner(const char* name, QPoint at);
    void BuildEntryBox();
    void BuildPhoto();
    void BuildStockPictures();
    void Render();
    void RenderLabels();
    void RenderPhoto();
    void edtCardSNEdited(const QString& sText);
    void FocusEntryBox();

    TrackingScreen& m_screen;
    TrackingInput& m_input;
    QHash<int, QLabel*> m_stockPictures;
    QSize m_photoSizeShown;
};
