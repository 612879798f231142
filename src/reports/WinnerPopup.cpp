/*
 * Lays the winner's picture and two name labels over the window as a mouse-transparent child
 * widget. Each label carries an opacity effect, and that effect owns one fade animation. Show
 * sizes the widget to the client area, takes the layout from WinnerPopupGeometryFor, fills each
 * element and replays its fade. FadeOf finds an element's animation again by its object name.
 */
#include "reports/WinnerPopup.h"

#include "ui/Pictures.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kFadeInMs = 200;
constexpr int kFadeOutDelayMs = 9000;
constexpr int kFadeOutMs = 500;
constexpr double kNamePointSize = 14;

// One animation for both fades: in at the start, out from the delay on.
QPropertyAnimation* NewFade(QGraphicsOpacityEffect* effect) {
    // Parented to the effect, so it is destroyed with it and FadeOf can find it among the effect's
    // children. Over 9500 ms the key points fall at 0, 200/9500 (about 0.021), 9000/9500 (about
    // 0.947) and 1: opacity rises from 0 to 1, holds, then falls back to 0.
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    const double total = kFadeOutDelayMs + kFadeOutMs;
    fade->setDuration(int(total));
    fade->setKeyValueAt(0, 0.0);
    fade->setKeyValueAt(kFadeInMs / total, 1.0);
    fade->setKeyValueAt(kFadeOutDelayMs / total, 1.0);
    fade->setKeyValueAt(1, 0.0);
    return fade;
}

void Restart(QPropertyAnimation* fade) {
    // Stopping first makes a second Show replay the fade from zero instead of leaving a running
    // fade where it is.
    fade->stop();
    fade->start();
}

QPoint Rounded(const QPointF& point) {
    // Rounds to the nearest pixel, where a plain int() would cut 267.5 down to 267 instead of 268.
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}
} // namespace

WinnerPopup::WinnerPopup(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("WinnerPopup"));
    // Clicks pass through to whatever the window shows beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ImageControl1 = NewElement("ImageControl1");
    ImageControl1->setAlignment(Qt::AlignCenter);
    Label11 = NewElement("Label11");
    Label12 = NewElement("Label12");
    hide();
}

QLabel* WinnerPopup::NewElement(const char* name) {
    auto* element = new QLabel(this);
    element->setObjectName(QLatin1String(name));
    auto* effect = new QGraphicsOpacityEffect(element);
    // Starts invisible, and only its fade raises the opacity.
    effect->setOpacity(0);
    element->setGraphicsEffect(effect);
    NewFade(effect)->setObjectName(QStringLiteral("fade"));
    return element;
}

QPropertyAnimation* WinnerPopup::FadeOf(const QWidget* element) const {
    return element->graphicsEffect()->findChild<QPropertyAnimation*>(QStringLiteral("fade"));
}

void WinnerPopup::Show(const QRect& clientArea, WinnerPicture picture, const QPixmap& photo,
                       const QString& sFirstName, const QString& sLastName) {
    setGeometry(clientArea);
    const WinnerPopupGeometry g = WinnerPopupGeometryFor(clientArea.size());
    ShowPicture(g, picture, photo);
    ShowName(Label11, sFirstName, g.firstName, g.scale);
    ShowName(Label12, sLastName, g.lastName, g.scale);
    show();
    raise();
}

void WinnerPopup::ShowPicture(const WinnerPopupGeometry& g, WinnerPicture picture, const QPixmap& photo) {
    const QSize size(int(std::lround(kWinnerPictureWidth * g.scale)),
                     int(std::lround(kWinnerPictureHeight * g.scale)));
    ImageControl1->setGeometry(QRect(Rounded(g.picture), size));
    switch (picture) {
    case WinnerPicture::Pending:
        ImageControl1->clear();
        return;
    case WinnerPicture::ShownPhoto:
        ImageControl1->setPixmap(photo.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        break;
    case WinnerPicture::Stock:
        ImageControl1->setPixmap(LoadPicture(QStringLiteral("person"), size));
        break;
    }
    Restart(FadeOf(ImageControl1));
}

void WinnerPopup::ShowName(QLabel* label, const QString& sText, const QPointF& at, double scale) {
    QFont font = label->font();
    font.setBold(true);
    // At least one point: a tiny client area with scale 0.05 gives 0.7, which is raised to 1.
    font.setPointSizeF(std::max(1.0, kNamePointSize * scale));
    label->setFont(font);
    label->setText(sText);
    label->adjustSize();
    label->move(Rounded(at));
    Restart(FadeOf(label));
}
