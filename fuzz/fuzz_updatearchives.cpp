// The update installer's readers of outside input: the update archive, unpacked over a small
// installation by the installer itself, and the marker of an update in progress, read back by the
// recovery of a run that died. Whatever they hold, nothing outside the installation changes,
// the installer's own folder is never written, and a failed update leaves the installation exactly
// as it was.
// Input: byte 0 chooses the reader (even: archive, odd: marker), the rest is the file.

#include "fuzzkit.h"

#include "updater/installpaths.h"
#include "updater/updatejournal.h"
#include "updater/updatethread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

// Every path below `folder` with its kind and content, links as their targets.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what;
        if (info.isSymLink()) {
            what = "link " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            what = "folder";
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            what = "file " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        }
        tree.insert(path.mid(folder.size()), what);
    }
    return tree;
}

// A small installation beside a folder that stands for the rest of the disk.
struct Rig
{
    QTemporaryDir dir;
    QString inst() const { return dir.path() + QStringLiteral("/inst"); }
    QString outside() const { return dir.path() + QStringLiteral("/outside"); }
    QString backups() const { return dir.path() + QStringLiteral("/backups"); }

    Rig()
    {
        fuzzkit::writeFile(inst() + QStringLiteral("/Answer"), "old program");
        fuzzkit::writeFile(inst() + QStringLiteral("/data/a.txt"), "old a");
        fuzzkit::writeFile(inst() + QStringLiteral("/updater/Updater"), "installer");
        fuzzkit::writeFile(outside() + QStringLiteral("/keep.txt"), "not the installation's");
        QDir().mkpath(backups());
    }
};

bool update(const Rig &rig, const QString &zipPath)
{
    UpdateThread thread;
    thread.setZipPath(zipPath);
    thread.setInstallDir(rig.inst());
    thread.setBackupDir(rig.backups());
    bool ok = false;
    QObject::connect(
        &thread, &UpdateThread::updateFinished, &thread, [&ok](bool ret) { ok = ret; }, Qt::DirectConnection);
    thread.start();
    if (!thread.wait(60000))
        fuzzkit::fail("the update did not end", __FILE__, __LINE__);
    return ok;
}

void archive(const QByteArray &bytes)
{
    Rig rig;
    const QString zip = rig.dir.path() + QStringLiteral("/update.zip");
    fuzzkit::writeFile(zip, bytes);
    const QMap<QString, QByteArray> before = snapshot(rig.inst());
    const QMap<QString, QByteArray> outside = snapshot(rig.outside());
    const bool ok = update(rig, zip);
    const QMap<QString, QByteArray> after = snapshot(rig.inst());
    FUZZ_CHECK(snapshot(rig.outside()) == outside);
    FUZZ_CHECK(QFile::exists(zip));
    // The installer's records are never an archive's to write, whatever it held for them (its
    // program is updated like every other file).
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("/updater/update.")))
            FUZZ_CHECK(before.value(it.key()) == it.value());
    }
    if (!ok)
        FUZZ_CHECK(after == before);
    // Nothing the update wrote is a link.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        FUZZ_CHECK(!it.value().startsWith("link ") || before.value(it.key()) == it.value());
    // No marker or lock stays behind.
    FUZZ_CHECK(!QFile::exists(InstallPaths::markerFile(QFileInfo(rig.inst()).canonicalFilePath())));
}

void marker(const QByteArray &text)
{
    Rig rig;
    const QString root = QFileInfo(rig.inst()).canonicalFilePath();
    fuzzkit::writeFile(InstallPaths::markerFile(root), text);
    const QMap<QString, QByteArray> outside = snapshot(rig.outside());
    const UpdateJournal::Contents contents = UpdateJournal::read(InstallPaths::markerFile(root));
    UpdateThread thread;
    thread.setInstallDir(rig.inst());
    thread.setBackupDir(rig.backups());
    thread.recover();
    FUZZ_CHECK(snapshot(rig.outside()) == outside);
    FUZZ_CHECK(QFile::exists(rig.inst() + QStringLiteral("/updater/Updater")));
    // Every name the marker lists is judged like an archive entry: a clean relative path or none.
    for (const QString &name : contents.files + contents.folders + contents.restored) {
        const QString relative = InstallPaths::relativePath(name);
        if (InstallPaths::nameProblem(name).isEmpty() && !relative.isEmpty()) {
            FUZZ_CHECK(!relative.startsWith(QLatin1Char('/')));
            FUZZ_CHECK(!relative.split(QLatin1Char('/')).contains(QStringLiteral("..")));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] % 2 == 0)
        archive(bytes);
    else
        marker(bytes);
    return 0;
}
