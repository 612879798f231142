/*
 * Defines the tables of movable controls, hideable columns and replaceable status pictures, the
 * text forms of values in the settings file, and the mapping between the file's keys and a
 * SettingsValues. Reading starts from the built-in defaults and replaces each default only when
 * the file's text parses, so malformed or missing entries fall back without notice. Writing
 * touches only the keys this code owns, all in section kSettingsSection. Dates use the system
 * locale's short format with a four-digit year.
 */
#include "appearance/SettingsValues.h"

#include "store/Conversions.h"

#include <QLocale>
#include <QRegularExpression>

const char* const kSettingsSection = "Settings";

// The index in this table is the index into SettingsValues::positions: the constructor, reading,
// writing and screen collection all walk it in this order, so a new entry brings its own keys and
// default.
const QVector<ControlPositionKey> kControlPositionKeys = {
    {"imgAgent", "MIN_IMG_LEFT", "MIN_IMG_TOP", {340, 19}},
    {"lblCardSNEmailAddress", "CARDSNLBL_LEFT", "CARDSNLBL_TOP", {10, 12}},
    {"edtCardSN", "CARDSN_LEFT", "CARDSN_TOP", {10, 33}},
    {"btnOK", "BTNOK_LEFT", "BTNOK_TOP", {182, 37}},
    {"imgCheckedIn", "CHECKEDIN_LEFT", "CHECKEDIN_TOP", {8, 71}},
    {"imgCheckedOut", "CHECKEDOUT_LEFT", "CHECKEDOUT_TOP", {8, 109}},
    {"imgError", "ERROR_LEFT", "ERROR_TOP", {8, 146}},
    {"lblFirstName", "FIRSTNAME_LEFT", "FIRSTNAME_TOP", {8, 179}},
    {"lblLastName", "LASTNAME_LEFT", "LASTNAME_TOP", {8, 208}},
    {"lblCompanyName", "COMPANYNAME_LEFT", "COMPANYNAME_TOP", {8, 248}},
    {"lblAgentStatus", "CARDSTATUS_LEFT", "CARDSTATUS_TOP", {8, 282}},
    {"lblAdditionalInfo", "ADDINFO_LEFT", "ADDINFO_TOP", {8, 310}},
    {"lblCount", "COUNTLBL_LEFT", "COUNTLBL_TOP", {523, 343}},
};

// The field names are passed to the host's ShowAttendanceColumn and used as keys of columnShown.
const QVector<ColumnKey> kColumnKeys = {
    {"SHOW_COL_ROW", "Row", true},
    {"SHOW_COL_CARDSN", "CardSN", true},
    {"SHOW_COL_LASTNAME", "LastName", true},
    {"SHOW_COL_FIRSTNAME", "FirstName", true},
    {"SHOW_COL_COMPANY", "Company", true},
    {"SHOW_COL_EMAILADDRESS", "EmailAddress", true},
    {"SHOW_COL_TELEPHONE", "Telephone", false},
    {"SHOW_COL_CHECKIN", "LocalCheckIn", true},
    {"SHOW_COL_CHECKOUT", "LocalCheckOut", true},
    {"SHOW_COL_TOTALTIME", "TotalTime", true},
    {"SHOW_COL_CHECKINMETHOD", "CheckInMethod", false},
    {"SHOW_COL_UPLOADED", "Uploaded", true},
    {"SHOW_COL_MODIFIED", "Modified", true},
    {"SHOW_COL_VERIFIED", "Verified", true},
    {"SHOW_COL_NOTES", "NotesShort", false},
};

// The second name is the object name of the label whose picture is replaced.
const QVector<StatusPictureFile> kStatusPictureFiles = {
    {"CardReadError.png", "imgErrorCardReadError"},
    {"CheckedIn.png", "imgCheckedIn"},
    {"CheckedOut.png", "imgCheckedOut"},
    {"Error.png", "imgErrorError"},
    {"InvalidPIN.png", "imgErrorInvalidPIN"},
    {"NotInvited.png", "imgErrorNotInvited"},
    {"PINRequired.png", "imgErrorPINRequired"},
};

namespace {
const QString kSection = QLatin1String(kSettingsSection);

// The short date with a four-digit year, so a written date reads back as the same year.
QString SettingsDateFormat() {
    // For example, "M/d/yy" becomes "M/d/yyyy", while "dd.MM.yyyy" is left as it is because it
    // already contains "yyyy".
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString Text(const IniFile& file, const char* key) {
    return file.Value(kSection, QLatin1String(key));
}

// Null when the file has no such key.
QString TextWhenPresent(const IniFile& file, const char* key) {
    // Contains tells a missing key from one that is present but empty.
    return file.Contains(kSection, QLatin1String(key)) ? Text(file, key) : QString();
}

int Integer(const IniFile& file, const char* key, int iDefault) {
    // A missing key gives empty text, which does not parse, so the default is returned.
    return ParseSettingsInteger(Text(file, key)).value_or(iDefault);
}

// A photo box side the layout could have made; anything else would hide the photo for good.
int PhotoSide(const IniFile& file, const char* key, int iDefault) {
    // For example, a stored width of 500 lies outside 8..300, so the default width is used.
    const int side = Integer(file, key, iDefault);
    return side >= kMinPhotoSide && side <= kMaxPhotoSide ? side : iDefault;
}

bool Boolean(const IniFile& file, const char* key, bool bDefault) {
    const std::optional<int> value = ParseSettingsInteger(Text(file, key));
    // Any nonzero value counts as true, for example "2" or "$FF".
    return value ? *value != 0 : bDefault;
}

quint32 Color(const IniFile& file, const char* key, quint32 clrDefault) {
    return ParseSettingsColor(Text(file, key)).value_or(clrDefault);
}

void Write(IniFile& file, const char* key, const QString& sValue) {
    file.SetValue(kSection, QLatin1String(key), sValue);
}
void Write(IniFile& file, const char* key, int iValue) {
    Write(file, key, QString::number(iValue));
}
void WriteBool(IniFile& file, const char* key, bool bValue) {
    Write(file, key, bValue ? QStringLiteral("1") : QStringLiteral("0"));
}
} // namespace

SettingsValues::SettingsValues() {
    // Filling every slot here keeps positions[i] in range for reading and for the host's
    // collection.
    for (const ControlPositionKey& key : kControlPositionKeys)
        positions.append(key.defaultPosition);
}

bool SettingsValues::ColumnShown(const QString& sField) const {
    // A stored choice comes first, then the table's default, and a field in neither is shown.
    if (const auto it = columnShown.constFind(sField); it != columnShown.constEnd())
        return *it;
    for (const ColumnKey& key : kColumnKeys)
        if (sField == QLatin1String(key.field))
            return key.shownByDefault;
    return true;
}

std::optional<int> ParseSettingsInteger(const QString& sText) {
    bool ok = false;
    int value = 0;
    // A hexadecimal value past the integer range is refused like a decimal one.
    if (sText.startsWith(QLatin1Char('$')))
        value = sText.mid(1).toInt(&ok, 16);
    else if (sText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = sText.mid(2).toInt(&ok, 16);
    else
        value = sText.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<quint32> ParseSettingsColor(const QString& sText) {
    // One to eight hex digits with no prefix, so any match fits in quint32 and toUInt cannot
    // overflow. Nine digits or empty text are refused.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hex.match(sText).hasMatch())
        return std::nullopt;
    return sText.toUInt(nullptr, 16);
}

std::optional<QDateTime> ParseSettingsDateTime(const QString& sText) {
    const QLocale locale = QLocale::system();
    // Date and time are tried first, then the date alone, which is read as midnight.
    const QDateTime withTime =
        locale.toDateTime(sText, SettingsDateFormat() + QLatin1Char(' ') + LongTimeFormat());
    if (withTime.isValid())
        return withTime;
    const QDate dateOnly = locale.toDate(sText, SettingsDateFormat());
    if (dateOnly.isValid())
        return QDateTime(dateOnly, QTime(0, 0));
    return std::nullopt;
}

QString SettingsColorText(quint32 clrValue) {
    // Always eight upper-case digits with leading zeros, for example 0xFF becomes "000000FF",
    // which ParseSettingsColor reads back.
    return QStringLiteral("%1").arg(clrValue, 8, 16, QLatin1Char('0')).toUpper();
}

QString SettingsDateTimeText(const QDateTime& dtValue) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(dtValue.date(), SettingsDateFormat());
    // A midnight time is written as the date alone; the date-only branch of ParseSettingsDateTime
    // reads it back as midnight.
    if (dtValue.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dtValue.time(), LongTimeFormat());
    return text;
}

SettingsValues ReadSettingsValues(const IniFile& file) {
    SettingsValues v;
    v.sSelectedEventID = Text(file, "SelectedEventID");
    v.bShowHiddenEvents = Boolean(file, "ShowHiddenEvents", v.bShowHiddenEvents);
    v.sSelectedReader = Text(file, "SelectedReader");
    v.clrText = Color(file, "Color", v.clrText);
    v.clrBorder = Color(file, "BorderColor", v.clrBorder);
    v.clrBackground = Color(file, "BackgroundColor", v.clrBackground);
    v.clrEdit = Color(file, "EditColor", v.clrEdit);
    v.photoBox = QSize(PhotoSide(file, "MAX_IMG_WIDTH", v.photoBox.width()),
                       PhotoSide(file, "MAX_IMG_HEIGHT", v.photoBox.height()));
    // Checked after EditColor, so the flag overrides any stored colour. The writer sets the flag
    // exactly when the colour is zero.
    if (Boolean(file, "EDIT_TRANSPARENT", false))
        v.clrEdit = 0x00000000;
    for (const ColumnKey& key : kColumnKeys)
        v.columnShown.insert(QLatin1String(key.field), Boolean(file, key.key, key.shownByDefault));
    for (int i = 0; i < kControlPositionKeys.size(); ++i) {
        const ControlPositionKey& key = kControlPositionKeys.at(i);
        v.positions[i] = QPoint(Integer(file, key.leftKey, key.defaultPosition.x()),
                                Integer(file, key.topKey, key.defaultPosition.y()));
    }
    v.bStretch = Boolean(file, "Stretch", v.bStretch);
    v.bCenter = Boolean(file, "Center", v.bCenter);
    v.bFade = Boolean(file, "Fade", v.bFade);
    v.bMaximized = Boolean(file, "MAXIMIZED", v.bMaximized);
    v.iFormTop = Integer(file, "MAIN_FORM_TOP", v.iFormTop);
    v.iFormLeft = Integer(file, "MAIN_FORM_LEFT", v.iFormLeft);
    // An unparsable date keeps the default.
    v.dtLastUpdateCheck = ParseSettingsDateTime(Text(file, "LastUpdateCheck")).value_or(v.dtLastUpdateCheck);
    v.bSounds = Boolean(file, "Sounds", v.bSounds);
    // These four are null when their key is missing, so HandOverProgramValues keeps the program's
    // built-in values; the keys read through Text become empty instead.
    v.sServerURL = TextWhenPresent(file, "ServerURL");
    v.sLookupAPIUser = TextWhenPresent(file, "LookupAPIUser");
    v.sLookupAPISecret = TextWhenPresent(file, "LookupAPISecret");
    v.sUpdateURL = TextWhenPresent(file, "UpdateURL");
    v.sTrustedCAFile = Text(file, "TrustedCAFile");
    v.sBackgroundImage = Text(file, "BackgroundImage");
    return v;
}

void WriteSettingsValues(const SettingsValues& v, IniFile& file) {
    if (!v.sSelectedEventID.isEmpty())
        Write(file, "SelectedEventID", v.sSelectedEventID);
    WriteBool(file, "ShowHiddenEvents", v.bShowHiddenEvents);
    if (v.sSelectedReader.isEmpty())
        file.Remove(kSection, QStringLiteral("SelectedReader"));
    else
        Write(file, "SelectedReader", v.sSelectedReader);
    Write(file, "Color", SettingsColorText(v.clrText));
    Write(file, "BorderColor", SettingsColorText(v.clrBorder));
    Write(file, "BackgroundColor", SettingsColorText(v.clrBackground));
    Write(file, "EditColor", SettingsColorText(v.clrEdit));
    Write(file, "MAX_IMG_WIDTH", v.photoBox.width());
    Write(file, "MAX_IMG_HEIGHT", v.photoBox.height());
    WriteBool(file, "EDIT_TRANSPARENT", v.clrEdit == 0x00000000);
    for (const ColumnKey& key : kColumnKeys)
        WriteBool(file, key.key, v.ColumnShown(QLatin1String(key.field)));
    for (int i = 0; i < kControlPositionKeys.size(); ++i) {
        Write(file, kControlPositionKeys.at(i).leftKey, v.positions.at(i).x());
        Write(file, kControlPositionKeys.at(i).topKey, v.positions.at(i).y());
    }
    WriteBool(file, "Stretch", v.bStretch);
    WriteBool(file, "Center", v.bCenter);
    WriteBool(file, "Fade", v.bFade);
    WriteBool(file, "MAXIMIZED", v.bMaximized);
    // When maximized, the client size keys keep the last normal size.
    if (!v.bMaximized) {
        Write(file, "MAIN_CLIENT_HEIGHT", v.clientSize.height());
        Write(file, "MAIN_CLIENT_WIDTH", v.clientSize.width());
    }
    Write(file, "MAIN_FORM_TOP", v.iFormTop);
    Write(file, "MAIN_FORM_LEFT", v.iFormLeft);
    Write(file, "LastUpdateCheck", SettingsDateTimeText(v.dtLastUpdateCheck));
    WriteBool(file, "Sounds", v.bSounds);
}

std::optional<int> WindowCoordinateToApply(int iStored, int iScreenExtent) {
    // For example, with an extent of 1080, a stored 500 is returned, while 0, the default -1 and
    // 1080 give nothing.
    if (iStored > 0 && iStored < iScreenExtent)
        return iStored;
    return std::nullopt;
}
