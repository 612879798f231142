/*
 * Checks IniFile, an in-memory INI document that is parsed from bytes, edited by section and key,
 * and written back with every untouched byte kept. FromBytes and ToBytes cover parsing, lookup,
 * editing, encoding detection and line ends without touching disk. Load and Save are checked
 * against a temporary directory. When nothing was set, a rewrite must reproduce the input exactly.
 */
#include "appearance/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The section every test reads and writes; the lookup test matches it against a lower-case
// [settings].
const QString kSettings = QStringLiteral("Settings");

QByteArray ReadAll(const QString& sPath) {
    QFile file(sPath);
    // A path that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& sPath, const QByteArray& bytes) {
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rewriteKeepsForeignKeysCommentsAndOrder();
    void newKeysGoToTheEndOfTheirSection();
    void missingSectionIsAppended();
    void lookupIgnoresCaseAndBlanks();
    void removeDropsOnlyThatKey();
    void encodingSurvivesRewrite_data();
    void encodingSurvivesRewrite();
    void latin1FileGainingWideCharactersBecomesUtf8();
    void valueCannotBreakTheLineStructure();
    void saveKeepsEveryByteNotChanged_data();
    void saveKeepsEveryByteNotChanged();
    void saveReplacesFileWithoutLeavingTemporaries();
    void missingFileReadsEmptyUnreadableFileFails();
};

void TestIniFile::rewriteKeepsForeignKeysCommentsAndOrder() {
    const QByteArray original = "; kept comment\r\n"
                                "[Settings]\r\n"
                                "ServerURL=https://example.test/\r\n"
                                "Color=FF000000\r\n"
                                "BackgroundImage=none\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "Color=keep\r\n";
    IniFile file = IniFile::FromBytes(original);
    file.SetValue(kSettings, QStringLiteral("Color"), QStringLiteral("FF112233"));
    // Only the edited line changes: the comment, the CRLF line ends, the blank line and
    // Color=keep, a key of the same name in [Other], all come back byte for byte.
    QCOMPARE(file.ToBytes(), QByteArray(original).replace("Color=FF000000", "Color=FF112233"));
    // Keys lists the section's keys in file order.
    QCOMPARE(file.Keys(kSettings), QStringList({"ServerURL", "Color", "BackgroundImage"}));
}

void TestIniFile::newKeysGoToTheEndOfTheirSection() {
    IniFile file = IniFile::FromBytes("[Settings]\nA=1\n\n[Other]\nB=2\n");
    file.SetValue(kSettings, QStringLiteral("C"), QStringLiteral("3"));
    file.SetValue(QStringLiteral("Other"), QStringLiteral("D"), QStringLiteral("4"));
    // A new key goes after the section's last key and before the blank line that separates it from
    // the next section; in the last section it simply ends the file.
    QCOMPARE(file.ToBytes(), QByteArray("[Settings]\nA=1\nC=3\n\n[Other]\nB=2\nD=4\n"));
}

void TestIniFile::missingSectionIsAppended() {
    IniFile empty;
    empty.SetValue(kSettings, QStringLiteral("A"), QStringLiteral("1"));
    // An empty document gains the section with no leading blank line; after existing content, a
    // blank line separates the new section.
    QCOMPARE(empty.ToBytes(), QByteArray("[Settings]\nA=1\n"));
    IniFile other = IniFile::FromBytes("[Other]\nB=2\n");
    other.SetValue(kSettings, QStringLiteral("A"), QStringLiteral("1"));
    QCOMPARE(other.ToBytes(), QByteArray("[Other]\nB=2\n\n[Settings]\nA=1\n"));
}

void TestIniFile::lookupIgnoresCaseAndBlanks() {
    const IniFile file =
        IniFile::FromBytes("[settings]\n  color =  FF00FF00  \nColor=second\n[Other]\nX=1\n");
    // Spaces around key and value are trimmed, and of two keys differing only in case the first
    // wins, so "second" is not returned.
    QCOMPARE(file.Value(kSettings, QStringLiteral("COLOR")), QStringLiteral("FF00FF00"));
    // X belongs to [Other]; Contains looks only inside the named section.
    QVERIFY(!file.Contains(kSettings, QStringLiteral("X")));
    // A missing key returns the third argument.
    QCOMPARE(file.Value(kSettings, QStringLiteral("Missing"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
}

void TestIniFile::removeDropsOnlyThatKey() {
    IniFile file = IniFile::FromBytes("[Settings]\nA=1\nSelectedReader=ACS\nB=2\n");
    file.Remove(kSettings, QStringLiteral("SelectedReader"));
    // Removing a key that is absent changes nothing and does not fail.
    file.Remove(kSettings, QStringLiteral("NotThere"));
    QCOMPARE(file.ToBytes(), QByteArray("[Settings]\nA=1\nB=2\n"));
}

void TestIniFile::encodingSurvivesRewrite_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("reader");
    const QString reader = QStringLiteral("Lecteur \u00E9t\u00E9");
    QTest::newRow("utf-8 without mark")
        << QByteArray("[Settings]\nSelectedReader=Lecteur \xC3\xA9t\xC3\xA9\n")
        << int(IniFile::Encoding::Utf8) << reader;
    // These bytes are not valid UTF-8, and the row expects Latin-1 rather than UTF-8 without a
    // mark.
    QTest::newRow("latin-1, not valid utf-8") << QByteArray("[Settings]\nSelectedReader=Lecteur \xE9t\xE9\n")
                                              << int(IniFile::Encoding::Latin1) << reader;
    QTest::newRow("utf-8 with mark")
        << QByteArray("\xEF\xBB\xBF[Settings]\nSelectedReader=Lecteur \xC3\xA9t\xC3\xA9\n")
        << int(IniFile::Encoding::Utf8Bom) << reader;
    const QString text = QStringLiteral("[Settings]\nSelectedReader=") + reader + QStringLiteral("\n");
    // UTF-16 is built by hand: a byte-order mark, then each character as two bytes in the row's
    // order. Every character here fits in one UTF-16 unit, so no surrogate pairs arise.
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("utf-16 le with mark") << le << int(IniFile::Encoding::Utf16LEBom) << reader;
    QTest::newRow("utf-16 be with mark") << be << int(IniFile::Encoding::Utf16BEBom) << reader;
}

void TestIniFile::encodingSurvivesRewrite() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, reader);
    IniFile file = IniFile::FromBytes(bytes);
    // The encoding is found from the bytes alone, and an unchanged document writes back
    // identically.
    QCOMPARE(int(file.FileEncoding()), encoding);
    QCOMPARE(file.Value(kSettings, QStringLiteral("SelectedReader")), reader);
    QCOMPARE(file.ToBytes(), bytes);
    // After a real edit, rereading the rewritten bytes must find the same encoding and both
    // values.
    file.SetValue(kSettings, QStringLiteral("Fade"), QStringLiteral("1"));
    const IniFile reread = IniFile::FromBytes(file.ToBytes());
    QCOMPARE(int(reread.FileEncoding()), encoding);
    QCOMPARE(reread.Value(kSettings, QStringLiteral("SelectedReader")), reader);
    QCOMPARE(reread.Value(kSettings, QStringLiteral("Fade")), QStringLiteral("1"));
}

void TestIniFile::latin1FileGainingWideCharactersBecomesUtf8() {
    // The byte after "caf" is not valid UTF-8, so this file reads as Latin-1.
    IniFile file = IniFile::FromBytes("[Settings]\nName=caf\xE9\n");
    // These characters lie outside Latin-1; the test checks only, by rereading, that the old and
    // new values both survive whatever encoding the save chose.
    file.SetValue(kSettings, QStringLiteral("SelectedReader"), QStringLiteral("\u0141\u00F3d\u017A"));
    const IniFile reread = IniFile::FromBytes(file.ToBytes());
    QCOMPARE(reread.Value(kSettings, QStringLiteral("Name")), QStringLiteral("caf\u00E9"));
    QCOMPARE(reread.Value(kSettings, QStringLiteral("SelectedReader")),
             QStringLiteral("\u0141\u00F3d\u017A"));
}

void TestIniFile::valueCannotBreakTheLineStructure() {
    IniFile file;
    // The value holds CR LF and a section header; after the reread the section still has one key
    // and no ServerURL, so the breaks did not become new lines.
    file.SetValue(kSettings, QStringLiteral("SelectedEventID"), QStringLiteral("E1\r\n[Evil]\nServerURL=x"));
    const IniFile reread = IniFile::FromBytes(file.ToBytes());
    QCOMPARE(reread.Keys(kSettings), QStringList({"SelectedEventID"}));
    QVERIFY(!reread.Contains(kSettings, QStringLiteral("ServerURL")));
}

// The file is the user's: whatever its line ends or stray bytes, a save rewrites only the
// lines set, and a key set goes in with the file's own line end.
void TestIniFile::saveKeepsEveryByteNotChanged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("afterSet"); // after setting C=3
    // The key added to a file ending in CR also ends in CR.
    QTest::newRow("CR line ends") << QByteArray("[Settings]\rA=1\rB=2\r")
                                  << QByteArray("[Settings]\rA=1\rB=2\rC=3\r");
    QTest::newRow("mixed line ends") << QByteArray("[Settings]\r\nA=1\nB=2\r\n")
                                     << QByteArray("[Settings]\r\nA=1\nB=2\r\nC=3\r\n");
    QTest::newRow("no line end at the end")
        << QByteArray("[Settings]\nA=1\nB=2") << QByteArray("[Settings]\nA=1\nB=2\nC=3\n");
    // A mark at the start of a later line is data, not a file mark, and stays where it is.
    QTest::newRow("U+FEFF starting a later line")
        << QByteArray("[Settings]\nA=1\n\xEF\xBB\xBF;x\nB=2\n")
        << QByteArray("[Settings]\nA=1\n\xEF\xBB\xBF;x\nB=2\nC=3\n");
    // The file is marked UTF-8 yet holds \xFF; that byte is written back exactly as read.
    QTest::newRow("invalid byte, UTF-8 with a mark")
        << QByteArray("\xEF\xBB\xBF[Settings]\nA=\xFF\nB=2\n")
        << QByteArray("\xEF\xBB\xBF[Settings]\nA=\xFF\nB=2\nC=3\n");
}

void TestIniFile::saveKeepsEveryByteNotChanged() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, afterSet);
    IniFile file = IniFile::FromBytes(bytes);
    // B comes after the odd bytes or line ends in these rows, so reading it shows parsing got past
    // them.
    QCOMPARE(file.Value(kSettings, QStringLiteral("B")), QStringLiteral("2"));
    // Nothing has been set yet, so the output must equal the input byte for byte.
    QCOMPARE(file.ToBytes(), bytes);
    file.SetValue(kSettings, QStringLiteral("C"), QStringLiteral("3"));
    QCOMPARE(file.ToBytes(), afterSet);
}

void TestIniFile::saveReplacesFileWithoutLeavingTemporaries() {
    QTemporaryDir dir;
    const QString sPath = dir.filePath(QStringLiteral("Attendra.ini"));
    WriteAll(sPath, "[Settings]\nA=1\n");
    IniFile file;
    QVERIFY(file.Load(sPath));
    file.SetValue(kSettings, QStringLiteral("A"), QStringLiteral("2"));
    QVERIFY(file.Save(sPath));
    // Only A's value changed, and the file on disk holds exactly the new bytes.
    QCOMPARE(ReadAll(sPath), QByteArray("[Settings]\nA=2\n"));
    // QDir::Hidden is included so that a leftover hidden temporary file would show up too; only
    // the target may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Attendra.ini"}));
    // A target that cannot be replaced reports failure instead of pretending.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("blocked.ini")));
    QVERIFY(!file.Save(dir.filePath(QStringLiteral("blocked.ini"))));
}

void TestIniFile::missingFileReadsEmptyUnreadableFileFails() {
    QTemporaryDir dir;
    // The document starts non-empty so the next check shows that Load replaced its contents.
    IniFile file = IniFile::FromBytes("[Settings]\nA=1\n");
    // A missing file is not an error: Load succeeds and leaves an empty document.
    QVERIFY(file.Load(dir.filePath(QStringLiteral("none.ini"))));
    QVERIFY(file.Keys(kSettings).isEmpty());
    // A directory cannot be read as a file, so Load fails.
    QVERIFY(!file.Load(dir.path()));
}

// Runs without a GUI application, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
