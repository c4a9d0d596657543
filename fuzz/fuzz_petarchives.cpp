// The unpacker of the archives the program downloads (the pet pictures): whatever the archive
// holds, nothing is written outside the folder it unpacks into, no link is made, and a refused
// archive leaves that folder as it was.
// Input: the archive's bytes.

#include "fuzzkit.h"

#include "foundation/studentdata.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QStringList entries(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size());
    names.sort();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    // The bounds come from server.ini of the run's own application directory (the defaults).
    static TestEnv env(5);
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("pets.zip"));
    {
        QFile file(zip);
        if (!file.open(QIODevice::WriteOnly))
            fuzzkit::fail("the archive could not be written", __FILE__, __LINE__);
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString dest = dir.filePath(QStringLiteral("pets"));
    QDir().mkpath(dest);
    QFile::copy(zip, dest + QStringLiteral("/old.png"));
    const QStringList before = entries(dir.path());
    const bool ok = extractZip(zip, dest);
    const QStringList after = entries(dir.path());
    // Outside the destination nothing changed.
    const QString inside = QStringLiteral("/pets/");
    for (const QString &name : after) {
        if (!name.startsWith(inside))
            FUZZ_CHECK(before.contains(name));
        FUZZ_CHECK(!QFileInfo(dir.path() + name).isSymLink());
    }
    if (!ok)
        FUZZ_CHECK(after == before);
    return 0;
}
