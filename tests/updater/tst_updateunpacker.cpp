/*
 * Runs UpdateUnpacker on real files in a temporary folder and compares the archive's items with
 * what landed on disk and what the marker lists. init() builds a fresh installation, an outside
 * folder and a journal for each data row. A test then writes a zip, passes it through unpack(),
 * and judges the returned result, the tree and the marker read back from disk.
 */
#include "updatertestkit.h"

#include "updater/installpaths.h"
#include "updater/updatejournal.h"
#include "updater/updateunpacker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace UpdaterTestKit;

// Lets a list of items travel through QTest::addColumn and QFETCH; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(QList<UpdaterTestKit::Item>)

namespace {

// What one unpacking told.
struct Unpacked
{
    bool ok = false;
    bool touched = false;
    UpdateFailure::Cause cause = UpdateFailure::Cause::None;
    QList<int> progress;
};

} // namespace

// An update archive unpacked into an installation: written whole and listed in the marker first,
// or refused before the first write.
class TestUpdateUnpacker : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;
    UpdateJournal *mJournal = nullptr;

    // Resolves links in the temporary path, so the paths built on it start from the real folder.
    // canonicalPath() is empty if the folder does not exist.
    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString outside() const { return root() + QStringLiteral("/outside"); }
    QString archive() const { return root() + QStringLiteral("/update.zip"); }
    // Reads the marker from disk instead of asking mJournal, so the checks see what was really
    // recorded.
    UpdateJournal::Contents listed() const { return UpdateJournal::read(InstallPaths::markerFile(inst())); }

    Unpacked unpack(const QString &zipPath)
    {
        Unpacked result;
        UpdateFailure failure;
        // failure is declared before the unpacker that is given its address, so it outlives it.
        UpdateUnpacker unpacker(inst(), mJournal, &failure, UpdateUnpacker::Mode::Update);
        // Told from every unpacking thread, one at a time.
        unpacker.setProgress([&result](int percent) { result.progress.append(percent); });
        result.ok = unpacker.unpack(zipPath, inst());
        result.touched = unpacker.touched();
        result.cause = failure.cause();
        return result;
    }

    // QVERIFY2 returns only from this helper, not from the test that called it, so the tests call
    // it last.
    void verifyNoPartialFile()
    {
        for (const QString &path : manifest(inst()).keys())
            QVERIFY2(!path.endsWith(QLatin1String(".answer-update.partial")), qPrintable(path));
    }

private Q_SLOTS:
    void init()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(makeTree(inst(), sampleInstallation()));
        QVERIFY(QDir().mkpath(outside()));
        mJournal = new UpdateJournal;
        QVERIFY(mJournal->create(InstallPaths::markerFile(inst()), root() + QStringLiteral("/backup")));
    }
    // Deleting the QTemporaryDir removes the whole tree from disk, so the journal goes first.
    void cleanup()
    {
        delete mJournal;
        delete mTmp;
    }

    void writesTheArchiveListingEachPathFirst_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::newRow("one thread") << sampleUpdate();
        QTest::newRow("several threads") << sampleUpdate() + manyFiles(150);
    }
    void writesTheArchiveListingEachPathFirst()
    {
        QFETCH(QList<Item>, items);
        QVERIFY(writeArchive(archive(), items));
        const Unpacked run = unpack(archive());
        QVERIFY(run.ok);
        QVERIFY(run.touched);
        QCOMPARE(run.cause, UpdateFailure::Cause::None);
        // first() and last() need a non-empty list. is_sorted accepts equal neighbours: a
        // percentage may be told twice but must not fall.
        QCOMPARE(run.progress.first(), 10);
        QCOMPARE(run.progress.last(), 100);
        QVERIFY(std::is_sorted(run.progress.cbegin(), run.progress.cend()));

        const QMap<QString, QString> after = manifest(inst());
        const UpdateJournal::Contents contents = listed();
        for (const Item &item : items) {
            if (item.type != Item::File)
                continue;
            QCOMPARE(readFile(inst() + QLatin1Char('/') + item.path), item.data);
            QVERIFY2(contents.files.contains(item.path), qPrintable(item.path));
        }
        QVERIFY(after.value("Answer").endsWith(" 755"));
        // Shipped without a mode: the replaced file's stays.
        QVERIFY(after.value("data/config.ini").endsWith(" 600"));
        // The folders it made are listed, for a rollback to remove them again; those that were
        // there are not.
        QVERIFY(contents.folders.contains("plugins"));
        // No archive entry names this folder. It is made only as the parent of p.so, and must be
        // listed all the same.
        QVERIFY(contents.folders.contains("plugins/video"));
        QVERIFY(!contents.folders.contains("lib"));
        verifyNoPartialFile();
    }

    // A hostile or unreadable archive is refused whole before anything is written or listed.
    void refusedBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<Item>>("items");
        // The good entries stand before the bad one, so an unpacker that wrote while still
        // checking would leave them behind and fail the comparison.
        const QList<Item> good{file("Answer", "new program", 0755), file("lib/libnew.so", "new")};
        QTest::newRow("climbs out") << "" << good + QList<Item>{file("../outside/x", "x")};
        // The absolute path needs outside(), but data functions run before init() makes the
        // folder, so kind tells the test to add the entry.
        QTest::newRow("absolute") << "absolute" << good;
        QTest::newRow("a link") << "" << good + QList<Item>{linkItem("lib/evil", "/etc")};
        QTest::newRow("through a link on the disk") << "link" << good + QList<Item>{file("escape/x", "x")};
        QTest::newRow("not an archive") << "garbage" << QList<Item>();
        QTest::newRow("without entries") << "" << QList<Item>();
    }
    void refusedBeforeTheFirstWrite()
    {
        QFETCH(QString, kind);
        QFETCH(QList<Item>, items);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(outside(), inst() + QStringLiteral("/escape")));
        if (kind == QLatin1String("absolute"))
            items << file(outside() + QStringLiteral("/abs"), "x");
        if (kind == QLatin1String("garbage")) {
            QFile out(archive());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(4096, 'z'));
        } else {
            QVERIFY(writeArchive(archive(), items));
        }
        // Taken after the link is planted, so the link does not count as a difference.
        const QMap<QString, QString> before = manifest(inst());
        const Unpacked run = unpack(archive());
        QVERIFY(!run.ok);
        QVERIFY(!run.touched);
        QCOMPARE(run.cause, UpdateFailure::Cause::Damaged);
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        // manifest() covers the installation and does not walk through links, so the outside
        // folder is looked at separately.
        QCOMPARE(QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(listed().files, QStringList());
        QCOMPARE(listed().folders, QStringList());
    }

    // A damaged entry stops the unpacking: what was written before it is listed for the rollback,
    // and no partial file is left.
    void aDamagedEntryStopsWithWhatWasWrittenListed_data()
    {
        QTest::addColumn<int>("many");
        QTest::newRow("one thread") << 0;
        QTest::newRow("several threads") << 150;
    }
    void aDamagedEntryStopsWithWhatWasWrittenListed()
    {
        QFETCH(int, many);
        Item bad = file("lib/damaged.so", "UNIQUE-DAMAGED-CONTENT-0123456789");
        // Stored uncompressed, so damage() can find the text in the archive's bytes. Its search is
        // case-sensitive and passes over the name lib/damaged.so.
        bad.stored = true;
        QVERIFY(writeArchive(archive(), sampleUpdate() + manyFiles(many) + QList<Item>{bad}));
        QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        const Unpacked run = unpack(archive());
        QVERIFY(!run.ok);
        QVERIFY(run.touched);
        QCOMPARE(run.cause, UpdateFailure::Cause::Damaged);
        const QStringList files = listed().files;
        // With several threads it is not fixed which files were written before the stop, so only
        // those with their new content on disk must be listed. The sample contents differ from the
        // installed ones, so an old file is not mistaken for a new one.
        for (const Item &item : sampleUpdate() + manyFiles(many)) {
            if (item.type == Item::File && readFile(inst() + QLatin1Char('/') + item.path) == item.data)
                QVERIFY2(files.contains(item.path), qPrintable(item.path));
        }
        // One thread writes in order: everything before the damaged entry.
        if (many == 0)
            QCOMPARE(readFile(inst() + QStringLiteral("/Answer")), QByteArray("new program"));
        QVERIFY(files.contains("Answer"));
        QVERIFY(!QFile::exists(inst() + QStringLiteral("/lib/damaged.so")));
        verifyNoPartialFile();
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUpdateUnpacker)
#include "tst_updateunpacker.moc"
