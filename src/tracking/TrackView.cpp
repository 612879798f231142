/*
 * Builds the check-in screen's widgets at fixed positions and redraws them from TrackingScreen's
 * state each time it emits Changed. The view makes no decisions of its own. Each edit in the entry
 * box is written into the screen state before TrackingInput is told. Key presses, key releases,
 * finished edits and OK clicks go to TrackingInput. Stock error pictures sit as labels in a hidden
 * panel and are looked up by their ErrorPicture value at each render.
 */
#include "tracking/TrackView.h"

#include "tracking/TrackingInput.h"
#include "tracking/TrackingScreen.h"
#include "ui/BackgroundPicture.h"
#include "ui/Labels.h"
#include "ui/Pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Result banners: large enough to read from two metres, yet the check-out banner ends where the
// first name starts in the designed layout.
const QSize kBannerSize(310, 70);

// The stock pictures, held as hidden labels so custom pictures can replace them by name.
struct StockPicture {
    // Gives the map key, the label's object name, and the resource name passed to LoadPicture.
    ErrorPicture picture;
    const char* label;
    const char* resource;
};
const StockPicture kStockPictures[] = {
    {ErrorPicture::Error, "imgErrorError", "errorError"},
    {ErrorPicture::CardReadError, "imgErrorCardReadError", "errorCardReadError"},
    {ErrorPicture::InvalidPIN, "imgErrorInvalidPIN", "errorInvalidPIN"},
    {ErrorPicture::NotInvited, "imgErrorNotInvited", "errorNotInvited"},
    {ErrorPicture::PINRequired, "imgErrorPINRequired", "errorPINRequired"},
};

// A range of 0 to 0 makes Qt draw an endless busy animation. The bar stays hidden until a render
// shows it.
QProgressBar* BusyIndicator(QWidget* parent, const char* name, QSize size) {
    auto* busy = new QProgressBar(parent);
    busy->setObjectName(QLatin1String(name));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->resize(size);
    busy->hide();
    return busy;
}

// Text and size change only when the text differs, so repeated renders do not resize the label.
// Visibility is applied every time.
void SetLabel(QLabel* label, const QString& sText, bool bVisible) {
    if (label->text() != sText) {
        label->setText(sText);
        label->adjustSize();
    }
    label->setVisible(bVisible);
}
} // namespace

TrackView::TrackView(TrackingScreen& screen, TrackingInput& input, QWidget* parent)
    : QWidget(parent), m_screen(screen), m_input(input) {
    setObjectName(QStringLiteral("TrackView"));
    imgBackground = new BackgroundPicture(this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));

    // Labels are only placed here. Their text and size come from RenderLabels.
    lblCardSNEmailAddress = AddLabel("lblCardSNEmailAddress", {10, 12}, 0, true);
    // Two lines of prompt fit the designed gap above the entry box.
    QFont prompt = lblCardSNEmailAddress->font();
    prompt.setPixelSize(9);
    lblCardSNEmailAddress->setFont(prompt);
    lblCardSNEmailAddress->setText(QStringLiteral(
        "CardSN/Email Address \n(If Invitations are enforced, you may use MemberIDs or UserNames as well):"));
    lblCardSNEmailAddress->adjustSize();
    // BuildStockPictures must run before the first Render, which reads m_stockPictures and uses
    // the label it finds.
    BuildEntryBox();
    imgCheckedIn = AddBanner("imgCheckedIn", {8, 71});
    imgCheckedIn->setPixmap(LoadPicture(QStringLiteral("checkedIn"), kBannerSize));
    imgCheckedOut = AddBanner("imgCheckedOut", {8, 109});
    imgCheckedOut->setPixmap(LoadPicture(QStringLiteral("checkedOut"), kBannerSize));
    imgError = AddBanner("imgError", {8, 146});
    lblFirstName = AddLabel("lblFirstName", {8, 179}, 24, false);
    lblLastName = AddLabel("lblLastName", {8, 208}, 24, false);
    lblCompanyName = AddLabel("lblCompanyName", {8, 248}, 24, true);
    lblAgentStatus = AddLabel("lblAgentStatus", {8, 282}, 15, false);
    lblAdditionalInfo = AddLabel("lblAdditionalInfo", {8, 310}, 15, false);
    lblCount = AddLabel("lblCount", {523, 343}, 0, true);
    BuildPhoto();
    BuildStockPictures();

    // Changed redraws everything. The two request signals let the screen select or focus the entry
    // box without holding the widget.
    connect(&m_screen, &TrackingScreen::Changed, this, &TrackView::Render);
    connect(&m_screen, &TrackingScreen::SelectAllCardSNRequested, edtCardSN, &QLineEdit::selectAll);
    connect(&m_screen, &TrackingScreen::FocusCardSNRequested, this, &TrackView::FocusEntryBox);
    // The first render brings the widgets in line with the state, before any signal fires.
    Render();
}

TrackView::~TrackView() {
    // The entry box reports a finished edit when it loses the focus on its way out.
    edtCardSN->removeEventFilter(this);
    // Without this, the focus loss during destruction would call edtCardSNChange and filter events
    // on a view that is half torn down.
    edtCardSN->disconnect(this);
}

QLabel* TrackView::AddLabel(const char* name, QPoint at, int pointSize, bool bold) {
    QLabel* label = NewLabel(this, QLatin1String(name), pointSize, bold);
    label->move(at);
    return label;
}

QLabel* TrackView::AddBanner(const char* name, QPoint at) {
    auto* banner = new QLabel(this);
    banner->setObjectName(QLatin1String(name));
    banner->setScaledContents(true);
    // Scaled contents stretch each picture to fill the kBannerSize box.
    banner->setGeometry(QRect(at, kBannerSize));
    return banner;
}

void TrackView::BuildEntryBox() {
    edtCardSN = new QLineEdit(this);
    edtCardSN->setObjectName(QStringLiteral("edtCardSN"));
    QFont font = edtCardSN->font();
    font.setPointSize(18);
    font.setBold(true);
    // A whole serial number must fit the designed width, left of the OK button.
    font.setLetterSpacing(QFont::PercentageSpacing, 92);
    edtCardSN->setFont(font);
    edtCardSN->setTextMargins(0, 0, 0, 0);
    // The box runs from x = 10 to x = 178, which leaves a 4-pixel gap before the OK button at 182.
    edtCardSN->setGeometry(10, 33, 168, 34);
    edtCardSN->installEventFilter(this);
    imgSerialNumberLoader = BusyIndicator(edtCardSN, "imgSerialNumberLoader", {40, 10});
    // For the 168 by 34 box, this puts the loader at x = 122 and y = 12, 6 pixels from the right
    // edge.
    imgSerialNumberLoader->move(edtCardSN->width() - 46, (edtCardSN->height() - 10) / 2);
    // textEdited fires only for user edits, not for setText in Render. A redraw therefore never
    // loops back into the state.
    connect(edtCardSN, &QLineEdit::textEdited, this, &TrackView::edtCardSNEdited);
    // editingFinished fires on Return and on loss of focus.
    connect(edtCardSN, &QLineEdit::editingFinished, this, [this] { m_input.edtCardSNChange(); });

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(182, 37, 60, 28);
    connect(btnOK, &QPushButton::clicked, this, [this] { m_input.btnOKClick(); });
}

void TrackView::BuildPhoto() {
    imgAgent = new QLabel(this);
    imgAgent->setObjectName(QStringLiteral("imgAgent"));
    imgAgent->setFrameShape(QFrame::Box);
    imgAgent->setFrameShadow(QFrame::Plain);
    imgAgent->setLineWidth(2);
    imgAgent->setScaledContents(true);
    imgAgent->move(340, 19);
    // The loader is a child of the photo, so CenterLoader re-centres it after each change of size.
    imgLoader = BusyIndicator(imgAgent, "imgLoader", {64, 12});
}

void TrackView::ApplyColors(quint32 clrText, quint32 clrEditBoxBackground, quint32 clrPhotoBorder) {
    // Colours arrive as ARGB values, so alpha is kept.
    const QColor text = QColor::fromRgba(clrText);
    for (QLabel* label : {lblCardSNEmailAddress, lblFirstName, lblLastName, lblCompanyName, lblAgentStatus,
                          lblAdditionalInfo, lblCount}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    QPalette entry = edtCardSN->palette();
    entry.setColor(QPalette::Text, text);
    // Base is the edit box's own background, and Text is its typed text.
    entry.setColor(QPalette::Base, QColor::fromRgba(clrEditBoxBackground));
    edtCardSN->setPalette(entry);
    QPalette border = imgAgent->palette();
    // A plain Box frame is drawn in the WindowText colour, so this sets the photo border.
    border.setColor(QPalette::WindowText, QColor::fromRgba(clrPhotoBorder));
    imgAgent->setPalette(border);
}

void TrackView::ApplyBackgroundColor(quint32 clrBackground) {
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor::fromRgba(clrBackground));
    setPalette(fill);
    // Without automatic fill, the Window colour would not be painted behind the children.
    setAutoFillBackground(true);
}

void TrackView::BuildStockPictures() {
    auto* pnlImages = new QWidget(this);
    pnlImages->setObjectName(QStringLiteral("pnlImages"));
    // The hidden parent keeps every stock picture out of sight while it stays reachable by name.
    pnlImages->hide();
    for (const StockPicture& stock : kStockPictures) {
        auto* label = new QLabel(pnlImages);
        label->setObjectName(QLatin1String(stock.label));
        label->setPixmap(LoadPicture(QLatin1String(stock.resource), kBannerSize));
        m_stockPictures.insert(int(stock.picture), label);
    }
    imgShinyHappyPerson = new QLabel(pnlImages);
    imgShinyHappyPerson->setObjectName(QStringLiteral("imgShinyHappyPerson"));
    imgShinyHappyPerson->setPixmap(LoadPicture(QStringLiteral("person"), QSize(168, 224)));
}

void TrackView::CenterLoader() {
    // For a 160 by 200 photo, the loader goes to (160 - 64) / 2 = 48 and (200 - 12) / 2 = 94.
    imgLoader->move((imgAgent->width() - imgLoader->width()) / 2,
                    (imgAgent->height() - imgLoader->height()) / 2);
}

void TrackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background fills the whole view after each resize.
    imgBackground->setGeometry(rect());
}

void TrackView::Render() {
    const TrackingScreenState& s = m_screen.State();
    imgCheckedIn->setVisible(s.checkedInVisible);
    imgCheckedOut->setVisible(s.checkedOutVisible);
    // Copied each time: a custom picture may have replaced the stock one meanwhile.
    imgError->setPixmap(m_stockPictures.value(int(s.errorPicture))->pixmap());
    imgError->setVisible(s.errorVisible);
    btnOK->setVisible(s.okVisible);
    // setText would reset the cursor and selection, so it runs only when the state's text differs.
    if (edtCardSN->text() != s.cardSNText)
        edtCardSN->setText(s.cardSNText);
    edtCardSN->setEnabled(s.cardSNEnabled);
    imgSerialNumberLoader->setVisible(s.serialNumberLoaderVisible);
    RenderLabels();
    RenderPhoto();
}

void TrackView::RenderLabels() {
    const TrackingScreenState& s = m_screen.State();
    SetLabel(lblFirstName, s.firstName, s.firstNameVisible);
    SetLabel(lblLastName, s.lastName, s.lastNameVisible);
    SetLabel(lblCompanyName, s.companyName, s.companyNameVisible);
    SetLabel(lblAgentStatus, s.agentStatus, s.agentStatusVisible);
    SetLabel(lblAdditionalInfo, s.additionalInfo, s.additionalInfoVisible);
    SetLabel(lblCount, s.count, s.countVisible);
}

void TrackView::RenderPhoto() {
    const TrackingScreenState& s = m_screen.State();
    // The size follows the state only when the state changes it; layout mode and the settings may
    // size the photo box themselves.
    const QSize size(qRound(s.photoWidth), qRound(s.photoHeight));
    // For example, suppose layout mode resizes the photo to 200 by 260 while the state stays at
    // 160 by 200. The size then remains 200 by 260 until the state names a new size.
    if (size != m_photoSizeShown) {
        m_photoSizeShown = size;
        imgAgent->resize(size);
    }
    // The placeholder wins over a loaded photo. With neither, the label is cleared.
    if (s.placeholderPhoto)
        imgAgent->setPixmap(imgShinyHappyPerson->pixmap());
    else if (!s.photo.isNull())
        imgAgent->setPixmap(QPixmap::fromImage(s.photo));
    else
        imgAgent->clear();
    imgAgent->setVisible(s.photoVisible);
    imgLoader->setVisible(s.photoLoaderVisible);
    CenterLoader();
}

void TrackView::edtCardSNEdited(const QString& sText) {
    // The state changes before TrackingInput is told, so the handler reads the new text. If this
    // leads to a render, the texts already match and setText is skipped.
    m_screen.Update([&sText](TrackingScreenState& s) { s.cardSNText = sText; });
    m_input.edtCardSNTyping();
}

void TrackView::FocusEntryBox() {
    // An entry box that refuses focus is held by layout mode: nothing may be typed into its sample.
    if (isVisible() && edtCardSN->isEnabled() && edtCardSN->focusPolicy() != Qt::NoFocus)
        edtCardSN->setFocus();
}

bool TrackView::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // Only key events on the entry box are handled here. Everything else goes on untouched.
    if (watched != edtCardSN || (!press && event->type() != QEvent::KeyRelease))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (press)
        return m_input.edtCardSNKeyDown(key->key());
    // Auto-repeat releases are ignored. The Control flag is true only when Control is the sole
    // modifier, and the release always goes on to the box.
    if (!key->isAutoRepeat())
        m_input.edtCardSNKeyUp(key->key(), key->modifiers() == Qt::ControlModifier);
    return QWidget::eventFilter(watched, event);
}
