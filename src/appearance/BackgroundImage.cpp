#include "appearance/BackgroundImage.h"

#include "app/Shell.h"
#include "appearance/IniFile.h"
#include "appearance/Settings.h"

#include <QBuffer>
#include <QFile>

namespace {
const QString kKey = QStringLiteral("BackgroundImage");
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QSize kPhotoBoxSize(168, 224);

QByteArray EncodePng(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The bytes when they are a PNG file already, so they can be stored as they are.
QByteArray PngOrNothing(const QByteArray& bytes) {
    return bytes.startsWith(kPngSignature) ? bytes : QByteArray();
}
} // namespace

QString PictureText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<QByteArray> PictureBytes(const QString& sText) {
    QByteArray bytes;
    bytes.reserve(sText.size() / 2);
    int high = -1;
    for (const QChar c : sText) {
        if (c == QLatin1Char('$'))
            continue;
        const int digit = HexDigit(c.unicode());
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
            continue;
        }
        bytes.append(char(high << 4 | digit));
        high = -1;
    }
    return bytes;
}

BackgroundImage::BackgroundImage(Settings& settings, Shell& shell, AppearanceHost& host)
    : m_settings(settings), m_shell(shell), m_host(host) {}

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

const QByteArray& BackgroundImage::LogoAsPng() {
    if (m_logo.isNull()) {
        m_logo = m_host.LogoPicture();
        m_logoPng = EncodePng(m_logo);
    }
    return m_logoPng;
}

bool BackgroundImage::OpenSettingsFile(IniFile& file) const {
    return m_settings.EnsureFolder() && file.Load(m_settings.FilePath());
}

void BackgroundImage::LoadBackgroundImage() {
    IniFile file;
    if (!OpenSettingsFile(file))
        return;
    const QString sText = file.Value(QLatin1String(kSettingsSection), kKey);
    if (sText == QLatin1String("none")) {
        SetPicture(QImage());
        return;
    }
    if (sText.isEmpty()) {
        LogoAsPng();
        SetPicture(m_logo, m_logoPng);
        return;
    }
    const std::optional<QByteArray> bytes = PictureBytes(sText);
    const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
    if (picture.isNull()) {
        m_shell.Status(QStringLiteral("Failed to load background image."), true);
        return;
    }
    SetPicture(picture, PngOrNothing(*bytes));
}

void BackgroundImage::SaveBackgroundImage() {
    IniFile file;
    if (!OpenSettingsFile(file))
        return;
    const QString section = QLatin1String(kSettingsSection);
    file.Remove(section, kKey);
    if (!m_picture.isNull() && PictureAsPng() != LogoAsPng())
        file.SetValue(section, kKey, PictureText(PictureAsPng()));
    file.Save(m_settings.FilePath());
}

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
    if (answer != mrYes || m_picture.isNull())
        return;
    QImage cleared(m_picture.size(), QImage::Format_ARGB32);
    cleared.fill(Qt::transparent);
    SetPicture(cleared);
}

void BackgroundImage::DoResetBackgroundImage() {
    m_host.SetCheckedOptions(BackgroundOptions());
    LogoAsPng();
    SetPicture(m_logo, m_logoPng);
    DoApplyBackgroundImageSettings();
    m_host.ResizePhotoBox(kPhotoBoxSize);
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

void BackgroundImage::miResetBackgroundImageClick() {
    DoResetBackgroundImage();
    m_settings.SaveSettings();
    SaveBackgroundImage();
}

void BackgroundImage::BackgroundOptionClick() {
    DoApplyBackgroundImageSettings();
    m_settings.SaveSettings();
}
