#pragma once

#include <QLabel>

// A one-line label whose text never widens its window: a text longer than the label is
// painted cut with an ellipsis, and shown whole as the tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& sText);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
