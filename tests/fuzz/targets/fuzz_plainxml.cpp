// The quick XML reader against QXmlStreamReader: the same elements, values and skips, or a
// give-up. Inputs beyond kCompared are seeds that time the quick reader
// alone: QXmlStreamReader's own check for repeated attributes takes time growing with the
// square of their number.

#include "FuzzInput.h"
#include "ReaderWalk.h"

namespace {
constexpr size_t kCompared = 64 * 1024;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString document = FuzzText(data, size);
    PlainXmlReader quick(document);
    const QStringList quickSeen = WalkDocument(quick);
    quick.readToEnd();
    if (quick.GaveUp() || size > kCompared)
        return 0;
    QXmlStreamReader stream(document);
    const QStringList streamSeen = WalkDocument(stream);
    while (!stream.atEnd())
        stream.readNext();
    FuzzCheck(!stream.hasError(), "the quick reader read a document QXmlStreamReader rejects",
              stream.errorString());
    FuzzCheck(quickSeen == streamSeen, "the two readers read different things",
              quickSeen.join(QLatin1Char('|')) + QStringLiteral("\n----\n") +
                  streamSeen.join(QLatin1Char('|')));
    return 0;
}
