/*
 * Checks how the main window stores its look in the settings file and restores it on a new start:
 * colours picked in the colour dialog, the background picture, and its fade, center and stretch
 * options. Start builds a fresh window on whatever the settings file holds now. A test calls
 * Start, acts through the menu actions, reads the file with ReadSettings, then calls Start again
 * to check what was restored. Modal dialogs are answered by AnswerModal handlers registered before
 * the action that opens them.
 */
#include "AnswerModal.h"
#include "FixedClock.h"
#include "SettingsFile.h"
#include "app/UnitFormMain.h"
#include "appearance/BackgroundImage.h"
#include "appearance/Settings.h"
#include "appearance/TrackAppearance.h"
#include "appearance/UnitFormSelectColor.h"
#include "store/DataFiles.h"
#include "tracking/TrackView.h"
#include "ui/BackgroundPicture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// Selects the named colour and closes with OK or Cancel; `opened` tells how the dialog opened.
void PickColor(const QString& sName, bool bOK, QString* opened = nullptr) {
    // A name that is not in the list leaves the preselected colour current. The focus part of
    // opened is written as 1 or 0.
    AnswerModal<TfrmSelectColor>([sName, bOK, opened](TfrmSelectColor* dialog) {
        if (opened)
            *opened = QStringLiteral("%1|%2|%3|%4")
                          .arg(dialog->windowTitle(), dialog->clbMain->currentItem()->text())
                          .arg(dialog->focusWidget() == dialog->clbMain)
                          .arg(dialog->clbMain->count());
        const QList<QListWidgetItem*> items = dialog->clbMain->findItems(sName, Qt::MatchExactly);
        if (!items.isEmpty())
            dialog->clbMain->setCurrentItem(items.first());
        (bOK ? dialog->btnOK : dialog->btnCancel)->click();
    });
}

void ChooseFile(const QString& sPath) {
    // selectFile and then accept close the file dialog with that path chosen, without typing into
    // it.
    AnswerModal<QFileDialog>([sPath](QFileDialog* dialog) {
        dialog->selectFile(sPath);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// A 40 by 30 fill with one blue pixel at (3, 4), so a comparison after a restart catches moved
// pixels as well as a wrong colour.
QImage TestPicture() {
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 90));
    picture.setPixelColor(3, 4, Qt::blue);
    return picture;
}

// Writes the test picture as a PNG into the temp folder on each call and returns its path.
QString SavedPicturePath() {
    const QString path = QDir::temp().filePath(QStringLiteral("attendra-picture.png"));
    TestPicture().save(path, "PNG");
    return path;
}
} // namespace

class TestAppearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void storedPictureText_data();
    void storedPictureText();
    void pickedColorIsWrittenAndReadBack_data();
    void pickedColorIsWrittenAndReadBack();
    void cancelledColorStillRewritesSettings();
    void loadedPictureSurvivesRestart();
    void unreadablePictureFileIsReported();
    void storedPictureAtStartup_data();
    void storedPictureAtStartup();
    void unreadableSettingsShowTheLogo();
    void resetImageRemovesStoredPicture();
    void clearedPictureStaysClearedAfterRestart();
    void centerAndStretchTickedStretches();

private:
    void Start();
    // The picture widget behind the Track view, which the background tests inspect.
    BackgroundPicture* Background() const { return m_window->TrackViewWidget()->imgBackground; }
    QAction* Entry(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

    ProgramState m_state;
    FixedClock m_clock;
    // A unique_ptr, so that Start can replace the window and cleanup can drop it.
    std::unique_ptr<TfrmMain> m_window;
};

void TestAppearance::init() {
    QDir(GetDataFolder()).removeRecursively();
}

void TestAppearance::cleanup() {
    m_window.reset();
}

// A start of the program on what the settings file holds now.
void TestAppearance::Start() {
    // The old window is destroyed before the state is reset, so nothing it does while closing
    // lands in the new state.
    m_window.reset();
    m_state = ProgramState();
    m_window = std::make_unique<TfrmMain>(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    m_window->CloseSteps().SetSettleMilliseconds(0);
    m_window->show();
    // Waits until the window is exposed, so palettes and the background are in place before a test
    // reads them.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAppearance::storedPictureText_data() {
    // text is what the settings file holds and bytes is what PictureBytes should return. Dollar
    // signs are skipped, letter case does not matter and an unpaired last digit is dropped. Any
    // other character makes the whole text unreadable.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pairs") << "89504E47" << true << QByteArray("\x89PNG");
    QTest::newRow("dollars skipped, lower case") << "$89$504e47" << true << QByteArray("\x89PNG");
    QTest::newRow("unpaired last digit ignored") << "89504E47A" << true << QByteArray("\x89PNG");
    QTest::newRow("not hexadecimal") << "89504G47" << false << QByteArray();
}

void TestAppearance::storedPictureText() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> read = PictureBytes(text);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, bytes);
    // PictureText writes upper-case digit pairs, so the byte 0x0a becomes "0A".
    QCOMPARE(PictureText(QByteArray("\x89PNG\x0a")), QStringLiteral("89504E470A"));
}

void TestAppearance::pickedColorIsWrittenAndReadBack_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("color");
    // written is the line expected in the file: the colour as eight hex digits with alpha first,
    // so Red is FFFF0000 and Null is the fully transparent 00000000.
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("text") << "miSetTextColor"
                          << "Red" << QByteArray("\nColor=FFFF0000\n");
    QTest::newRow("background") << "miSetBackgroundColor"
                                << "Lightskyblue" << QByteArray("\nBackgroundColor=FF87CEFA\n");
    QTest::newRow("edit box transparent") << "miSetEditBoxBackgroundColor"
                                          << "Null" << QByteArray("\nEditColor=00000000\n");
    QTest::newRow("photo border") << "miSetImageBorderColor"
                                  << "Navy" << QByteArray("\nBorderColor=FF000080\n");
}

void TestAppearance::pickedColorIsWrittenAndReadBack() {
    QFETCH(QString, entry);
    QFETCH(QString, color);
    QFETCH(QByteArray, written);
    Start();
    PickColor(color, true);
    Entry(entry.toLatin1().constData())->trigger();
    QVERIFY2(ReadSettings().contains(written), ReadSettings().constData());

    Start();
    // Null maps to transparent. Other names are lower-cased into QColor's named colours, so
    // "Lightskyblue" becomes lightskyblue.
    const QColor expected =
        color == QLatin1String("Null") ? QColor(Qt::transparent) : QColor(color.toLower());
    const TrackView* view = m_window->TrackViewWidget();
    // One reading per menu entry, in the same order as the list below: company name text, view
    // background, edit box base and photo border.
    const QColor shown[] = {view->lblCompanyName->palette().color(QPalette::WindowText),
                            view->palette().color(QPalette::Window),
                            view->edtCardSN->palette().color(QPalette::Base),
                            view->imgAgent->palette().color(QPalette::WindowText)};
    const int index = QStringList{"miSetTextColor", "miSetBackgroundColor", "miSetEditBoxBackgroundColor",
                                  "miSetImageBorderColor"}
                          .indexOf(entry);
    QCOMPARE(shown[index].rgba(), expected.rgba());
    // Choosing Null also writes EDIT_TRANSPARENT=1.
    if (color == QLatin1String("Null"))
        QVERIFY(ReadSettings().contains("\nEDIT_TRANSPARENT=1\n"));
}

void TestAppearance::cancelledColorStillRewritesSettings() {
    Start();
    // The file is removed first, so finding Color= after the cancel shows the settings were
    // written again.
    QFile::remove(SettingsPath());
    QString opened;
    PickColor(QStringLiteral("Red"), false, &opened);
    Entry("miSetTextColor")->trigger();
    // Black is preselected, the current text colour; 147 web colours and Null.
    QCOMPARE(opened, QStringLiteral("Select Color|Black|1|148"));
    // The state keeps black, which is 0xFF000000.
    QCOMPARE(m_state.clrText, 0xFF000000u);
    QVERIFY(ReadSettings().contains("\nColor=FF000000\n"));
}

void TestAppearance::loadedPictureSurvivesRestart() {
    Start();
    // Fade is turned off, Center unticked and Stretch ticked. After the picture is loaded, the
    // file shows the drawing back at Center with fade still off, and a restart shows opacity 1.0.
    Entry("miFadeBackgroundImage")->trigger();
    Entry("miCenterBackgroundImage")->trigger();
    Entry("miStretchBackgroundImage")->trigger();
    QCOMPARE(Background()->Drawing(), BackgroundDrawing::Stretch);
    const QString path = SavedPicturePath();
    ChooseFile(path);
    Entry("miLoadBackgroundImage")->trigger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The picture is stored as the upper-case hex of the PNG file's bytes.
    QVERIFY(ReadSettings().contains("\nBackgroundImage=" + file.readAll().toHex().toUpper()));
    QVERIFY(ReadSettings().contains("\nStretch=0\nCenter=1\nFade=0\n"));

    Start();
    // The reloaded image is converted to ARGB32 before comparing, since it may come back in
    // another format.
    QCOMPARE(Background()->Picture().convertToFormat(QImage::Format_ARGB32), TestPicture());
    QCOMPARE(Background()->Drawing(), BackgroundDrawing::Center);
    QCOMPARE(Background()->Opacity(), 1.0);
}

void TestAppearance::unreadablePictureFileIsReported() {
    Start();
    // The current picture, which must be unchanged after the failed load.
    const QImage logo = Background()->Picture();
    const QString path = QDir::temp().filePath(QStringLiteral("attendra-not-a-picture.png"));
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    // The file is removed so that the settings written after the failure can be seen on their own.
    QFile::remove(SettingsPath());
    QString shown;
    ChooseFile(path);
    AnswerModal<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    Entry("miLoadBackgroundImage")->trigger();
    QCOMPARE(shown, QStringLiteral("Error|Error loading image."));
    QCOMPARE(Background()->Picture(), logo);
    // The settings are written with fade off but with no BackgroundImage key.
    QVERIFY(ReadSettings().contains("\nFade=0\n"));
    QVERIFY(!ReadSettings().contains("BackgroundImage"));
}

void TestAppearance::storedPictureAtStartup_data() {
    QTest::addColumn<QByteArray>("stored");
    // logo says whether a picture is shown, and reported says whether the log ends with the load
    // failure. A missing key gives the logo, and "none" gives no picture and no report. Text that
    // is not hex, or hex that is no picture, gives no picture and a report.
    QTest::addColumn<bool>("logo");
    QTest::addColumn<bool>("reported");
    QTest::newRow("missing: the logo") << QByteArray() << true << false;
    QTest::newRow("none: no picture") << QByteArray("BackgroundImage=none\n") << false << false;
    QTest::newRow("not hexadecimal") << QByteArray("BackgroundImage=89504XYZ\n") << false << true;
    QTest::newRow("not a picture") << QByteArray("BackgroundImage=89504E470D0A1A0A0000\n") << false << true;
}

void TestAppearance::storedPictureAtStartup() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, logo);
    QFETCH(bool, reported);
    WriteSettings("[Settings]\n" + stored);
    Start();
    QCOMPARE(Background()->Picture().isNull(), !logo);
    // In every row the drawing and opacity keep their defaults: centred, at 0.1.
    QCOMPARE(Background()->Drawing(), BackgroundDrawing::Center);
    QCOMPARE(Background()->Opacity(), 0.1);
    const QStringList log = m_window->Dialogs().Log().Lines();
    QCOMPARE(!log.isEmpty() && log.last().endsWith(QStringLiteral(":Failed to load background image.")),
             reported);
}

// Settings that cannot be read keep every default, the logo among them.
void TestAppearance::unreadableSettingsShowTheLogo() {
    // A directory at the settings path makes the file unreadable. It is removed after the window
    // is gone so that later tests can write settings.
    QVERIFY(QDir().mkpath(SettingsPath()));
    Start();
    QVERIFY(!Background()->Picture().isNull());
    QCOMPARE(Background()->Drawing(), BackgroundDrawing::Center);
    m_window.reset();
    QVERIFY(QDir().rmdir(SettingsPath()));
}

void TestAppearance::resetImageRemovesStoredPicture() {
    Start();
    ChooseFile(SavedPicturePath());
    Entry("miLoadBackgroundImage")->trigger();
    QVERIFY(ReadSettings().contains("BackgroundImage="));
    // The photo frame is resized so that the reset can be seen bringing back MAX_IMG_WIDTH=168 and
    // MAX_IMG_HEIGHT=224.
    m_window->TrackViewWidget()->imgAgent->resize(250, 333);

    Entry("miResetBackgroundImage")->trigger();
    QVERIFY(!ReadSettings().contains("BackgroundImage"));
    QVERIFY(ReadSettings().contains("\nMAX_IMG_WIDTH=168\nMAX_IMG_HEIGHT=224\n"));
    QVERIFY(ReadSettings().contains("\nStretch=0\nCenter=1\nFade=1\n"));
    QCOMPARE(Background()->Opacity(), 0.1);
    // Reset brings back a 512 by 512 picture with fade on, at opacity 0.1.
    QCOMPARE(Background()->Picture().size(), QSize(512, 512));
}

void TestAppearance::clearedPictureStaysClearedAfterRestart() {
    Start();
    QString shown;
    AnswerModal<QMessageBox>([&shown](QMessageBox* box) {
        // Records whether No is the default button, which means a stray Enter keeps the picture.
        const bool bNoDefault = box->defaultButton() == box->button(QMessageBox::No);
        shown = box->windowTitle() + (bNoDefault ? QStringLiteral("|No") : QStringLiteral("|other"));
        box->button(QMessageBox::Yes)->click();
    });
    Entry("miClearBackgroundImage")->trigger();
    QCOMPARE(shown, QStringLiteral("Clear background image|No"));
    // Clearing writes a BackgroundImage entry instead of dropping the key, because a missing key
    // brings the logo back on the next start.
    QVERIFY(ReadSettings().contains("BackgroundImage="));

    Start();
    const QImage picture = Background()->Picture();
    QCOMPARE(picture.size(), QSize(512, 512));
    // After the restart the picture is 512 by 512 and its centre pixel is fully transparent.
    QCOMPARE(qAlpha(picture.pixel(256, 256)), 0);
}

// The two are independent ticks; with both, the picture fills the view.
void TestAppearance::centerAndStretchTickedStretches() {
    Start();
    ChooseFile(SavedPicturePath());
    Entry("miLoadBackgroundImage")->trigger();
    Entry("miStretchBackgroundImage")->trigger();
    QVERIFY(Entry("miCenterBackgroundImage")->isChecked());
    QVERIFY(Entry("miStretchBackgroundImage")->isChecked());
    QCOMPARE(Background()->Drawing(), BackgroundDrawing::Stretch);
    const QImage shown = Background()->grab().toImage();
    // Opposite corners of the grabbed widget both match the picture's fill colour, which shows
    // that the picture covers the whole view.
    QCOMPARE(shown.pixelColor(0, 0), TestPicture().pixelColor(0, 0));
    QCOMPARE(shown.pixelColor(shown.width() - 1, shown.height() - 1), TestPicture().pixelColor(0, 0));

    Start();
    // Stretch is restored after the restart.
    QCOMPARE(Background()->Drawing(), BackgroundDrawing::Stretch);
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
