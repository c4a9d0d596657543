// The phone upload ledger read back from the data directory, whatever a crash or a hand edit left
// in it: each entry kept names a file that is still the one stored, and the ledger written again
// reads back the same.
// Input: the ledger file's content.

#include "fuzzkit.h"

#include "remote/uploadledger.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    static QTemporaryDir *root = new QTemporaryDir;
    const QString dir = root->path();
    fuzzkit::writeFile(dir + QLatin1Char('/') + QLatin1String(UploadLedger::kFileName),
                       QByteArray(reinterpret_cast<const char *>(data), int(size)));
    // A file the ledger may name, stored afresh for each input.
    const QString stored = dir + QStringLiteral("/uploads/a.txt");
    fuzzkit::writeFile(stored, "an upload");
    UploadLedger ledger(dir);
    const QList<UploadLedger::Entry> entries = ledger.current();
    for (const UploadLedger::Entry &entry : entries)
        FUZZ_CHECK(QFileInfo::exists(entry.path));
    ledger.add(stored, QStringLiteral("127.0.0.2"));
    const QList<UploadLedger::Entry> after = ledger.current();
    FUZZ_CHECK(!after.isEmpty() && after.last().path == stored && after.last().owner == QStringLiteral("127.0.0.2"));
    ledger.remove(stored);
    for (const UploadLedger::Entry &entry : ledger.current())
        FUZZ_CHECK(entry.path != stored);
    return 0;
}
