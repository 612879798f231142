/*
 * Sends one attendance to the web service as a form POST and turns the reply into a decision.
 * OnlineAttend builds the XML attendance document and posts it with the credentials and document
 * pre-encoded. It then hands JudgeEnvelope either the reply text or, after a failed request the
 * user chose not to leave for offline mode, empty text. JudgeEnvelope checks the envelope's
 * ResponseCode and keeps or clears the admin credentials in ProgramState. ReadAttendance then
 * copies the service's fields and times back into the same OnlineAttendance. Most failures are
 * reported through the status line, a sound and a dialog before false is returned.
 */
#include "server/OnlineCheckIn.h"

#include "core/Clock.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "server/ServiceXml.h"
#include "store/Conversions.h"
#include "tracking/OfflineMode.h"
#include "tracking/TrackingDisplay.h"

namespace {
const QString kPath = QStringLiteral("/api/qvevents/checkinout/");
const QString kCaption = QStringLiteral("Tracking Error");

// Output is left unchanged when the child is missing, so only fields present in the reply are
// written.
void ReadText(const QDomElement& parent, const char* name, QString& output) {
    if (const std::optional<QString> text = ChildText(parent, QLatin1String(name)))
        output = *text;
}
} // namespace

QString AttendanceDocument(const OnlineAttendance& a) {
    QDomDocument document = NewDocument(QStringLiteral("Data"));
    QDomElement data = document.documentElement();
    QDomElement attendance = document.createElement(QStringLiteral("Attendance"));
    data.appendChild(attendance);
    AppendTextElement(attendance, QStringLiteral("QvEventID"), a.sEventID);
    if (!a.sExternalID.isEmpty())
        AppendTextElement(attendance, QStringLiteral("ExternalID"), a.sExternalID);
    if (!a.sCardSN.isEmpty())
        AppendTextElement(attendance, QStringLiteral("CardSN"), a.sCardSN);
    // A PIN is sent only alongside a card serial number.
    if (!a.sCardSN.isEmpty() && !a.sPIN.isEmpty())
        AppendTextElement(attendance, QStringLiteral("PIN"), a.sPIN);
    // Without a card, the person is named by email address, and all four contact fields are sent
    // with whatever they hold.
    if (a.sCardSN.isEmpty() && !a.sEmailAddress.isEmpty()) {
        AppendTextElement(attendance, QStringLiteral("EmailAddress"), a.sEmailAddress);
        AppendTextElement(attendance, QStringLiteral("LastName"), a.sLastName);
        AppendTextElement(attendance, QStringLiteral("FirstName"), a.sFirstName);
        AppendTextElement(attendance, QStringLiteral("Company"), a.sCompany);
        AppendTextElement(attendance, QStringLiteral("Telephone"), a.sTelephone);
    }
    AppendTextElement(attendance, QStringLiteral("CheckInMethod"), a.sCheckInMethod);
    AppendTextElement(attendance, QStringLiteral("Notes"), a.sNotes);
    return DocumentText(document);
}

void OnlineCheckIn::Fail(const QString& sText) {
    m_shell.Status(sText, true);
    m_display.Sound(DoorSound::Error);
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, kCaption);
}

bool OnlineCheckIn::OnlineAttend(OnlineAttendance& a, TimeOuts timeOuts) {
    // Cleared first because ReadText only writes the fields a reply holds.
    a.ClearReceived();

    // The document is a pre-encoded value, so its '<' reaches the body as "%253C".
    const QList<FormLine> form{{QStringLiteral("api_user"), a.sUserName, true},
                               {QStringLiteral("api_secret"), a.sPassword, true},
                               {QStringLiteral("datatype"), QStringLiteral("xml"), false},
                               {QStringLiteral("data"), AttendanceDocument(a), true}};
    m_shell.Status(QStringLiteral("Uploading attendance to server..."), true);
    const ServiceReply reply = m_client.Post(m_state.sServerURL + kPath, form, timeOuts);
    // A connection closed gracefully still counts as a reply, and its text is judged like a
    // successful one.
    if (!reply.Failed() || reply.error == RequestError::ClosedGracefully)
        return JudgeEnvelope(a, reply.text);
    // Here the reply body is dropped: if the user declines offline mode, empty text is judged
    // instead.
    if (JudgeFailedRequest(a, reply) == Next::Stop)
        return false;
    return JudgeEnvelope(a, QString());
}

OnlineCheckIn::Next OnlineCheckIn::JudgeFailedRequest(const OnlineAttendance& a, const ServiceReply& reply) {
    const QString failed = QStringLiteral("Failed to upload attendance. ");
    m_shell.Status(failed + reply.message, true);
    const auto refuse = [&](const char* reason, ErrorPicture picture) {
        m_shell.Status(failed + QLatin1String(reason), true);
        m_display.ShowErrorPicture(picture);
        return Next::Stop;
    };
    // A 403 or 401 ends the attempt with an error picture and no dialog. For a 401 the picture
    // depends on whether a PIN was sent: an empty sPIN shows PINRequired, otherwise InvalidPIN.
    if (reply.httpStatus == 403)
        return refuse("Invalid card serial number.", ErrorPicture::Error);
    if (reply.httpStatus == 401)
        return a.sPIN.isEmpty() ? refuse("PIN required.", ErrorPicture::PINRequired)
                                : refuse("Invalid PIN.", ErrorPicture::InvalidPIN);
    // Any other failure shows the error and then offers offline mode. Yes switches to it and
    // stops; No or Cancel go on to judge the reply.
    m_display.Sound(DoorSound::Error);
    m_shell.CustomMessageDlg(failed + reply.message, MsgDlgType::mtError, mbOK, mbOK, kCaption);
    m_display.Sound(DoorSound::Question);
    const int answer = m_shell.CustomMessageDlg(
        QStringLiteral("Do you wish to continue to track the events offline?"), MsgDlgType::mtConfirmation,
        mbYesNoCancel, mbYes, QStringLiteral("Switch to Offline Mode"));
    if (answer != mrYes)
        return Next::JudgeReply;
    SwitchToOfflineMode(m_shell, m_state);
    return Next::Stop;
}

bool OnlineCheckIn::JudgeEnvelope(OnlineAttendance& a, const QString& text) {
    const ParsedReply parsed = ParseReply(text);
    // A malformed reply is reported with the parser's message rather than the text.
    if (!parsed.wellFormed) {
        m_shell.Status(QStringLiteral("Failed to upload data. Invalid XML response. ") + parsed.parserMessage,
                       true);
        m_display.Sound(DoorSound::Error);
        m_shell.CustomMessageDlg(QStringLiteral("Failed to upload data. ") + parsed.parserMessage,
                                 MsgDlgType::mtError, mbOK, mbOK, kCaption);
        return false;
    }
    // A well-formed reply without the expected root shows the raw server text in the message.
    if (parsed.root.isNull()) {
        Fail(QStringLiteral("Failed to upload data. Server response: ") + text);
        return false;
    }
    ReadText(parsed.root, "ResponseCode", a.sResponseCode);
    ReadText(parsed.root, "ResponseText", a.sResponseText);
    // An envelope without a ResponseCode fails with no status or dialog.
    if (a.sResponseCode.isEmpty())
        return false;
    // Any code not starting with '2' fails: "200" and "201" pass, while "401" and "500" fail.
    if (!a.sResponseCode.startsWith(QLatin1Char('2'))) {
        const bool unauthorised = a.sResponseCode == QLatin1String("401");
        const QString reason = a.sResponseText.toLower();
        // The caller asks for the PIN or reports the missing invitation itself.
        if (unauthorised &&
            (reason.contains(QLatin1String("pin")) || reason.contains(QLatin1String("invit"))))
            return false;
        // A 401 for any other reason drops the stored admin credentials; a success below stores
        // the ones just used.
        if (unauthorised) {
            m_state.sAdminUser.clear();
            m_state.sAdminPassword.clear();
        }
        Fail(a.sResponseText.isEmpty() ? QStringLiteral("Failed to upload. Server reported an error.")
                                       : QStringLiteral("Failed to upload. ") + a.sResponseText);
        return false;
    }
    // Stored before the Attendance element is checked, so they are kept even if reading the data
    // then fails.
    m_state.sAdminUser = a.sUserName;
    m_state.sAdminPassword = a.sPassword;
    const QDomElement attendance = parsed.root.firstChildElement(QStringLiteral("Attendance"));
    if (attendance.isNull()) {
        Fail(QStringLiteral("Failed to upload data. Server didn't respond with data."));
        return false;
    }
    if (!ReadAttendance(a, attendance))
        return false;
    m_shell.Status(a.sResponseText.isEmpty() ? QStringLiteral("Upload complete.")
                                             : QStringLiteral("Upload complete. ") + a.sResponseText,
                   true);
    return true;
}

// Missing fields keep their values. Only the two times can make this fail, and only when they do
// not parse.
bool OnlineCheckIn::ReadAttendance(OnlineAttendance& a, const QDomElement& attendance) {
    m_shell.Status(QStringLiteral("Retrieving data..."), true);
    ReadText(attendance, "CheckType", a.sCheckType);
    ReadText(attendance, "LastName", a.sLastName);
    ReadText(attendance, "FirstName", a.sFirstName);
    ReadText(attendance, "Telephone", a.sTelephone);
    ReadText(attendance, "EmailAddress", a.sEmailAddress);
    ReadText(attendance, "Status", a.sCardStatus);
    ReadText(attendance, "Company", a.sCompany);
    ReadText(attendance, "AdditionalInfo", a.sAdditionalInfo);
    ReadText(attendance, "QvEventUserID", a.sUserID);
    ReadText(attendance, "PhotoUrl", a.sPhotoURL);
    ReadText(attendance, "Notes", a.sNotes);
    if (!ReadTime(attendance, QStringLiteral("UTCCheckIn"), a.dtCheckIn))
        return false;
    // A missing or empty check-in time becomes the clock's current time converted to UTC. The user
    // is warned, but the attendance still succeeds.
    if (a.dtCheckIn == 0) {
        a.dtCheckIn = LocalDateTimeToUTCDateTime(DateTimeToDayCount(m_clock.now()));
        const QString warning = QStringLiteral("Server didn't respond with check in date, using local time.");
        m_shell.CustomMessageDlg(warning, MsgDlgType::mtError, mbOK, mbOK, kCaption);
        m_shell.Status(warning, true);
    }
    // An absent check-out stays 0 and is not reported.
    return ReadTime(attendance, QStringLiteral("UTCCheckOut"), a.dtCheckOut);
}

// Sets dt from a present, non-empty time and to 0 otherwise; false (reported) when it does not parse.
bool OnlineCheckIn::ReadTime(const QDomElement& attendance, const QString& name, double& dt) {
    // An absent element and an empty one both give 0.
    const QString text = ChildText(attendance, name).value_or(QString());
    if (text.isEmpty()) {
        dt = 0;
        return true;
    }
    try {
        dt = QvStringToDateTime(text);
        return true;
    } catch (const ConversionError&) {
        Fail(QStringLiteral("Failed to upload data. Server responded with invalid date format."));
        return false;
    }
}
