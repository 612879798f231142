// The settings file: a read and a save with nothing changed give back every byte; a key set
// reads back, from the saved bytes too.

#include "FuzzInput.h"
#include "appearance/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile file = IniFile::FromBytes(bytes);
    const QByteArray saved = file.ToBytes();
    FuzzCheck(saved == bytes, "a save without change altered the file",
              QString::fromLatin1(bytes.toHex()) + QStringLiteral("\n") + QString::fromLatin1(saved.toHex()));
    const QString value = QStringLiteral("fuzzed value");
    file.SetValue(QStringLiteral("Fuzz"), QStringLiteral("Key"), value);
    FuzzCheck(file.Value(QStringLiteral("Fuzz"), QStringLiteral("Key")) == value,
              "a key set does not read back");
    const IniFile reread = IniFile::FromBytes(file.ToBytes());
    FuzzCheck(reread.Value(QStringLiteral("Fuzz"), QStringLiteral("Key")) == value,
              "a key set does not read back from the saved file");
    return 0;
}
