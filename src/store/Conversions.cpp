#include "store/Conversions.h"

#include <QLocale>
#include <QRegularExpression>

QString LongTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zoneToken(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return format.remove(zoneToken).trimmed();
}

QString DateTimeToDisplayString(const QDateTime& dtValue) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(dtValue.date(), QLocale::ShortFormat);
    if (dtValue.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dtValue.time(), LongTimeFormat());
    return text;
}
