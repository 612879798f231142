// The check-in and look-up replies, read as those calls read them: the envelope's code and
// text, the attendance and its times, the card holder's values.

#include "FuzzInput.h"
#include "server/ServiceXml.h"
#include "store/Conversions.h"

namespace {
void ReadTime(const QDomElement& attendance, const char* name) {
    const QString text = ChildText(attendance, QLatin1String(name)).value_or(QString());
    if (text.isEmpty())
        return;
    try {
        QvStringToDateTime(text);
    } catch (const ConversionError&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ParsedReply parsed = ParseReply(FuzzText(data, size));
    FuzzCheck(parsed.wellFormed == parsed.parserMessage.isEmpty(), "a parse error without a message");
    if (!parsed.wellFormed || parsed.root.isNull())
        return 0;
    for (const char* name : {"ResponseCode", "ResponseText", "error", "cardsn", "externalid"})
        ChildText(parsed.root, QLatin1String(name));
    const QDomElement attendance = parsed.root.firstChildElement(QStringLiteral("Attendance"));
    for (const char* name : {"CheckType", "LastName", "FirstName", "Telephone", "EmailAddress", "Status",
                             "Company", "AdditionalInfo", "QvEventUserID", "PhotoUrl", "Notes"})
        ChildText(attendance, QLatin1String(name));
    ReadTime(attendance, "UTCCheckIn");
    ReadTime(attendance, "UTCCheckOut");
    return 0;
}
