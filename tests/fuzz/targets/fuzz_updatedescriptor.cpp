// The update descriptor, read as the update check reads it: the document, the platform's
// entries, their version and file attributes, the versions compared with the running one.

#include "FuzzInput.h"
#include "server/ServiceXml.h"
#include "update/Versions.h"

#include <QDomDocument>

// Besides the two version checks, only a crash or a hang can fail here; the other values are read
// and dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    QDomDocument document;
    // The text is skipped when TooDeepMessage returns a message, before QDomDocument parses it.
    if (TooDeepMessage(text) || !document.setContent(text))
        return 0;
    // Only the entries under the Linux element are read.
    const QDomElement platform = document.documentElement().firstChildElement(QStringLiteral("Linux"));
    for (QDomElement entry = platform.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        // A missing target attribute reads as "0.0.0", a missing version as an empty string.
        const QString target = entry.firstChildElement(QStringLiteral("target"))
                                   .attribute(QStringLiteral("string"), QStringLiteral("0.0.0"));
        const QString version =
            entry.firstChildElement(QStringLiteral("version")).attribute(QStringLiteral("string"));
        const QDomElement file = entry.firstChildElement(QStringLiteral("file"));
        int major = 0, minor = 0, release = 0;
        // The parsed numbers are not used; the call only has to survive any text.
        ParseVersion(version, major, minor, release);
        // Checks that "target before version" and "version after target" always agree.
        FuzzCheck(VersionLessThan(target, version) == VersionGreaterThan(version, target),
                  "version order is not symmetric", target + QLatin1Char(' ') + version);
        FuzzCheck(VersionEquals(version, version), "a version differs from itself", version);
        // Compares against a fixed version string in place of the running one.
        VersionGreaterThanEqualTo(QStringLiteral("2.4.6"), target);
        file.attribute(QStringLiteral("filesize")).toLongLong();
        file.attribute(QStringLiteral("url"));
        file.attribute(QStringLiteral("filename"));
        file.attribute(QStringLiteral("sha256"));
    }
    return 0;
}
