/*
 * Looks a card number up on the service. The number and the look-up user's credentials go out as a
 * form, and the XML reply is judged step by step. Any failure tells the user, by status line and
 * dialog except for a 401, and ends in an empty CardHolder.
 */
#include "server/CardHolderLookup.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "server/ServiceXml.h"
#include "tracking/Identifiers.h"

namespace {
const QString kPath = QStringLiteral("/api/qvevents/getuserdatafromcard/");
const QString kLookupError = QStringLiteral("CardSN Lookup Error");
} // namespace

void CardHolderLookup::Report(const QString& sText, const QString& sCaption) {
    m_shell.Status(sText, true);
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, sCaption);
}

CardHolder CardHolderLookup::CheckCardSNOnServer(const QString& cardSN, TimeOuts timeOuts) {
    // Offline, or not shaped like a card number: no request is sent and nothing is reported.
    if (m_state.bOffline || !FormatMatchesCardSN(cardSN))
        return {};
    const QList<FormLine> form{{QStringLiteral("api_user"), m_state.sLookupAPIUser, true},
                               {QStringLiteral("api_secret"), m_state.sLookupAPISecret, true},
                               {QStringLiteral("cardsn"), cardSN, true},
                               {QStringLiteral("datatype"), QStringLiteral("xml"), false}};
    m_shell.Status(QStringLiteral("Retrieving Agent info from the server..."), true);
    const ServiceReply reply = m_client.Post(m_state.sServerURL + kPath, form, timeOuts);
    // A connection the server closed gracefully counts as delivered, and its text is judged like
    // any other reply.
    if (!reply.Failed() || reply.error == RequestError::ClosedGracefully)
        return JudgeReply(reply.text);
    JudgeFailedRequest(reply);
    // After a failed request the empty text is still judged, and that judgement's result is
    // returned.
    return JudgeReply(QString());
}

void CardHolderLookup::JudgeFailedRequest(const ServiceReply& reply) {
    // A 401 goes to the status line only, with no dialog.
    if (reply.httpStatus == 401)
        m_shell.Status(QStringLiteral("Error: Failed to get user data."), true);
    else
        Report(QStringLiteral("Failed to get user data. ") + reply.message, kLookupError);
}

CardHolder CardHolderLookup::JudgeReply(const QString& text) {
    const ParsedReply parsed = ParseReply(text);
    // Checked in order: unreadable XML, no root element, a non-empty error element. Only past all
    // three are cardsn and externalid read, each empty when missing.
    if (!parsed.wellFormed) {
        Report(QStringLiteral("Invalid Response for the CardSN. ") + parsed.parserMessage,
               QStringLiteral("CardSN Search Error"));
        return {};
    }
    if (parsed.root.isNull()) {
        Report(QStringLiteral("Invalid Response for the CardSN. Server response: ") + text,
               QStringLiteral("Sync Error"));
        return {};
    }
    const QString error = ChildText(parsed.root, QStringLiteral("error")).value_or(QString());
    if (!error.isEmpty()) {
        m_shell.Status(QStringLiteral("Error from the server looking up CardSN: ") + error, true);
        m_shell.CustomMessageDlg(
            QStringLiteral("Error from the server looking up CardSN. Server response: ") + error,
            MsgDlgType::mtError, mbOK, mbOK, kLookupError);
        return {};
    }
    return {ChildText(parsed.root, QStringLiteral("cardsn")).value_or(QString()),
            ChildText(parsed.root, QStringLiteral("externalid")).value_or(QString())};
}
