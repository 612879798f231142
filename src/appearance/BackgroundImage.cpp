/*
 * Keeps the Track view's background picture, a cached PNG encoding of it, and the logo as the
 * default picture. At start-up the picture comes from the settings text as hexadecimal: "none"
 * means no picture, and an empty text means the logo. The menu handlers load a picture, clear it
 * or reset it. Each handler then writes the BackgroundImage key of the settings file back, leaving
 * the key out when there is no picture or the logo is shown.
 */
#include "appearance/BackgroundImage.h"

#include "appearance/IniFile.h"
#include "appearance/Settings.h"
#include "core/Shell.h"

#include <QBuffer>
#include <QFile>
#include <array>
#include <string_view>
#include <utility>

namespace {
const QString kKey = QStringLiteral("BackgroundImage");
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray EncodePng(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The value of each hexadecimal digit, -1 for other characters below 128.
const std::array<qint8, 128> kHexDigits = [] {
    std::array<qint8, 128> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = qint8(i);
    for (int i = 0; i < 6; ++i)
        digits['A' + i] = digits['a' + i] = qint8(10 + i);
    return digits;
}();

// Any character at 128 or above is not a digit.
int HexDigit(char16_t c) {
    return c < kHexDigits.size() ? kHexDigits[c] : -1;
}

// The bytes when they are a PNG file already, so they can be stored as they are.
QByteArray PngOrNothing(const QByteArray& bytes) {
    return bytes.startsWith(kPngSignature) ? bytes : QByteArray();
}
} // namespace

// Two upper-case digits per byte; for example the bytes 0xAB 0x01 give "AB01".
QString PictureText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Characters '$' are skipped wherever they appear. Any other character that is not a digit rejects
// the whole text. Digits pair up as high then low nibble, so "$1F" gives one byte, 0x1F. A last
// digit without a partner writes nothing.
std::optional<QByteArray> PictureBytes(const QString& sText) {
    // Written into a buffer of the full size: a stored picture runs to millions of digits.
    QByteArray bytes(sText.size() / 2, Qt::Uninitialized);
    char* out = bytes.data();
    int high = -1;
    for (const char16_t c :
         std::u16string_view(reinterpret_cast<const char16_t*>(sText.utf16()), sText.size())) {
        if (c == u'$')
            continue;
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
            continue;
        }
        *out++ = char(high << 4 | digit);
        high = -1;
    }
    // Half the text length is an upper bound, because each byte uses two characters; the buffer is
    // cut to the bytes written.
    bytes.truncate(out - bytes.data());
    return bytes;
}

BackgroundImage::BackgroundImage(Settings& settings, Shell& shell, AppearanceHost& host)
    : m_settings(settings), m_shell(shell), m_host(host) {}

// An empty png means the encoding is made later, when PictureAsPng first needs it.
void BackgroundImage::SetPicture(const QImage& picture, const QByteArray& png) {
    m_picture = picture;
    m_png = png;
    m_host.ShowBackgroundPicture(m_picture);
}

const QByteArray& BackgroundImage::PictureAsPng() {
    if (m_png.isEmpty())
        m_png = EncodePng(m_picture);
    return m_png;
}

const QImage& BackgroundImage::Logo() {
    if (m_logo.isNull())
        m_logo = m_host.LogoPicture();
    return m_logo;
}

// Encoded only when a picture of another origin has to be compared with it.
const QByteArray& BackgroundImage::LogoAsPng() {
    if (m_logoPng.isEmpty())
        m_logoPng = EncodePng(Logo());
    return m_logoPng;
}

// The cache key is checked first as a cheap test; otherwise the two PNG encodings are compared
// byte by byte.
bool BackgroundImage::ShowsLogo() {
    return m_picture.cacheKey() == Logo().cacheKey() || PictureAsPng() == LogoAsPng();
}

void BackgroundImage::LoadBackgroundImage() {
    // The settings were read just before: the picture's text is taken from them, not read again.
    // Settings that could not be read leave the logo, as a file without the key does.
    const QString sText =
        m_settings.Loaded() ? std::exchange(m_settings.Values().sBackgroundImage, QString()) : QString();
    if (sText == QLatin1String("none")) {
        SetPicture(QImage());
        return;
    }
    // m_logoPng may still be empty here; it is encoded on demand.
    if (sText.isEmpty()) {
        SetPicture(Logo(), m_logoPng);
        return;
    }
    const std::optional<QByteArray> bytes = PictureBytes(sText);
    const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
    // A text that does not decode keeps the current picture and only reports it on the status
    // line.
    if (picture.isNull()) {
        m_shell.Status(QStringLiteral("Failed to load background image."), true);
        return;
    }
    // Only bytes that are PNG already are kept; other formats are encoded when they are saved.
    SetPicture(picture, PngOrNothing(*bytes));
}

void BackgroundImage::SaveBackgroundImage() {
    IniFile file;
    // If the folder or the file is unavailable, nothing is written.
    if (!m_settings.EnsureFolder() || !file.Load(m_settings.FilePath()))
        return;
    const QString section = QLatin1String(kSettingsSection);
    file.Remove(section, kKey);
    // With no picture or with the logo shown, the key stays removed.
    if (!m_picture.isNull() && !ShowsLogo())
        file.SetValue(section, kKey, PictureText(PictureAsPng()));
    file.Save(m_settings.FilePath());
}

// Stretch wins over Center, and with neither the picture is drawn at its natural size. Fade draws
// it at 0.1 opacity.
void BackgroundImage::DoApplyBackgroundImageSettings() {
    const BackgroundOptions options = m_host.CheckedOptions();
    BackgroundDrawing drawing = BackgroundDrawing::Natural;
    if (options.bStretch)
        drawing = BackgroundDrawing::Stretch;
    else if (options.bCenter)
        drawing = BackgroundDrawing::Center;
    m_host.DrawBackground(drawing, options.bFade ? 0.1 : 1.0);
}

void BackgroundImage::DoLoadBackgroundImage() {
    const QString sPath = m_shell.OpenBackgroundImageDialog();
    if (sPath.isEmpty())
        return;
    QFile file(sPath);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QImage picture = QImage::fromData(bytes);
    if (picture.isNull()) {
        m_shell.CustomMessageDlg(QStringLiteral("Error loading image."), MsgDlgType::mtError, mbOK, mbOK,
                                 QStringLiteral("Error"));
        return;
    }
    SetPicture(picture, PngOrNothing(bytes));
}

void BackgroundImage::DoClearBackgroundImage() {
    const int answer = m_shell.CustomMessageDlg(
        QStringLiteral("Are you sure that you wish to clear the background image?"),
        MsgDlgType::mtConfirmation, mbYesNoCancel, mbNo, QStringLiteral("Clear background image"));
    // Nothing changes on No or Cancel, or when there is no picture.
    if (answer != mrYes || m_picture.isNull())
        return;
    // A transparent picture of the same size takes the place of the old one, not a null picture.
    QImage cleared(m_picture.size(), QImage::Format_ARGB32);
    cleared.fill(Qt::transparent);
    SetPicture(cleared);
}

// Default check marks are Center and Fade, without Stretch. The photo box goes back to its default
// size in both the settings and the view.
void BackgroundImage::DoResetBackgroundImage() {
    m_host.SetCheckedOptions(BackgroundOptions());
    SetPicture(Logo(), m_logoPng);
    DoApplyBackgroundImageSettings();
    m_settings.SetPhotoBox(kDefaultPhotoBox);
    m_host.ResizePhotoBox(kDefaultPhotoBox);
}

void BackgroundImage::miLoadBackgroundImageClick() {
    DoLoadBackgroundImage();
    SaveBackgroundImage();
    // A new picture shows whole and unfaded, also after a cancelled or failed load.
    BackgroundOptions options;
    options.bFade = false;
    m_host.SetCheckedOptions(options);
    DoApplyBackgroundImageSettings();
    m_settings.SaveSettings();
}

void BackgroundImage::miClearBackgroundImageClick() {
    DoClearBackgroundImage();
    SaveBackgroundImage();
}

// SaveBackgroundImage loads the file again and changes only its own key, so the settings written
// just before are kept.
void BackgroundImage::miResetBackgroundImageClick() {
    DoResetBackgroundImage();
    m_settings.SaveSettings();
    SaveBackgroundImage();
}

// Redraws from the check marks as they now stand, then stores them.
void BackgroundImage::BackgroundOptionClick() {
    DoApplyBackgroundImageSettings();
    m_settings.SaveSettings();
}
