#pragma once

#include "appearance/AppearanceHost.h"

#include <QByteArray>
#include <QImage>
#include <optional>

class Settings;
class Shell;

// The stored form of a picture: each byte as two upper-case hexadecimal digits.
QString PictureText(const QByteArray& bytes);
// The bytes of a stored picture: "$" characters are skipped, the digits taken in pairs and an
// unpaired last digit ignored; nothing when another character is met.
std::optional<QByteArray> PictureBytes(const QString& sText);

// The picture behind the Track view and its three display options. The picture lives in the
// settings file as hexadecimal PNG bytes under "BackgroundImage", so a copied file keeps it.
class BackgroundImage {
public:
    BackgroundImage(Settings& settings, Shell& shell, AppearanceHost& host);

    // Start-up, after the settings are loaded: "none" shows no picture, a missing key the logo;
    // nothing when the settings could not be read.
    void LoadBackgroundImage();
    // Writes the picture; the logo and an empty picture are stored as a missing key.
    void SaveBackgroundImage();
    void DoApplyBackgroundImageSettings();

    // Asks for a picture file; one that cannot be read is reported and the picture kept.
    void DoLoadBackgroundImage();
    // After confirmation, makes every pixel transparent; the size stays.
    void DoClearBackgroundImage();
    // The logo again, centred and faded, and the photo box at its designed size.
    void DoResetBackgroundImage();

    void miLoadBackgroundImageClick();
    void miClearBackgroundImageClick();
    void miResetBackgroundImageClick();
    // A check mark of the menu was flipped: draw accordingly and store it.
    void BackgroundOptionClick();

private:
    // `png` is the picture's PNG encoding when already known, so large pictures are not encoded
    // again on every save.
    void SetPicture(const QImage& picture, const QByteArray& png = QByteArray());
    const QByteArray& PictureAsPng();
    const QImage& Logo();
    const QByteArray& LogoAsPng();
    // Whether the picture is the logo: the same image, or one that encodes to the same PNG.
    bool ShowsLogo();

    Settings& m_settings;
    Shell& m_shell;
    AppearanceHost& m_host;
    QImage m_picture;
    QByteArray m_png;
    QImage m_logo;
    QByteArray m_logoPng;
};
