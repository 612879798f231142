/*
 * Draws one picture behind other widgets and caches its scaled copy. Each setter or resize drops
 * the cache, and paintEvent rebuilds it at the size Target() picks before drawing at the set
 * opacity.
 */
#include "ui/BackgroundPicture.h"

#include <QPainter>

BackgroundPicture::BackgroundPicture(QWidget* parent) : QWidget(parent) {
    // Mouse events pass to whatever lies beneath, so the picture never catches clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackgroundPicture::SetPicture(const QImage& picture) {
    m_picture = picture;
    m_scaled = QPixmap();
    update();
}

void BackgroundPicture::SetDrawing(BackgroundDrawing drawing, qreal opacity) {
    // Only a new drawing mode drops the cache; a new opacity alone reuses it.
    if (drawing != m_drawing)
        m_scaled = QPixmap();
    m_drawing = drawing;
    m_opacity = opacity;
    update();
}

QRect BackgroundPicture::Target() const {
    switch (m_drawing) {
    case BackgroundDrawing::Stretch:
        return rect();
    case BackgroundDrawing::Center: {
        // Example: a 200x100 picture in a 400x400 view fits as 400x200, placed at (0, 100).
        const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    }
    case BackgroundDrawing::Natural:
        break;
    }
    return QRect(QPoint(0, 0), m_picture.size());
}

void BackgroundPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scaled = QPixmap();
}

void BackgroundPicture::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    const QRect target = Target();
    if (target.isEmpty())
        return;
    if (m_scaled.size() != target.size())
        m_scaled = QPixmap::fromImage(
            m_picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(target.topLeft(), m_scaled);
}
