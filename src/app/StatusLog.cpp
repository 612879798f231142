/*
 * Each entry is stamped with the display time and a colon, then kept in memory.
 */
#include "app/StatusLog.h"

#include "store/Conversions.h"

QString StatusLog::Add(const QString& sText, const QDateTime& dtWhen) {
    QString line = DateTimeToDisplayString(dtWhen) + QLatin1Char(':') + sText;
    m_lines.append(line);
    return line;
}
