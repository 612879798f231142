/*
 * Renders a named SVG resource into a transparent pixmap at device resolution; an unreadable
 * resource gives a null pixmap.
 */
#include "ui/Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

QPixmap LoadPicture(const QString& sName, const QSize& size) {
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(sName));
    if (!renderer.isValid())
        return {};
    const QSize logical = size.isValid() ? size : renderer.defaultSize();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At ratio 2 a 96x96 request becomes 192x192 device pixels, drawn at 96x96 logical size;
    // without a GUI application the ratio is 1.
    QPixmap pixmap(logical * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logical)));
    return pixmap;
}
