#pragma once

#include "ui/BackgroundDrawing.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The picture behind the Track view's controls: drawn at its own size, fitted and centred, or
// stretched, at an opacity. The scaled picture is kept until the size or the picture changes.
class BackgroundPicture : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPicture(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void SetDrawing(BackgroundDrawing drawing, qreal opacity);

    const QImage& Picture() const { return m_picture; }
    BackgroundDrawing Drawing() const { return m_drawing; }
    qreal Opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the picture is drawn, in this widget's coordinates.
    QRect Target() const;

    QImage m_picture;
    QPixmap m_scaled;
    BackgroundDrawing m_drawing = BackgroundDrawing::Center;
    qreal m_opacity = 0.1;
};
