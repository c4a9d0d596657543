/*
 * Exercises extractZip on archives built on the spot and judges the result from the disk, in two
 * tests also from the returned bool. init() gives each test and each data row a new temporary
 * folder with dest() already made; the test then writes archive(), unpacks it and reads back what
 * landed inside the destination and beside it. The unpacker's bounds live in the shared TestEnv
 * rather than in that folder, so cleanup() puts them back after every test.
 */
#include "foundation/studentdata.h"
#include "testenv.h"
#include "testzip.h"

#include <private/qzipwriter_p.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

// Archives are written with the zip writer, which stores entry names exactly as given, so the
// hostile names below reach the unpacker as they would in a downloaded archive.
class TestExtractZip : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;
    // server.ini holds the unpacker's bounds.
    std::unique_ptr<TestEnv> mEnv;

    // Two levels below the temporary folder, so an entry that climbs one level lands in outside(),
    // where the tests can look for it and where it still goes away with the folder.
    QString dest() const { return mTmp->filePath(QStringLiteral("work/dest")); }
    QString outside() const { return mTmp->filePath(QStringLiteral("work")); }
    QString archive() const { return mTmp->filePath(QStringLiteral("a.zip")); }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from one that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Everything under folder, hidden files and folders included, as relative paths.
    static QStringList everything(const QString &folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        // The iterator promises no order, so sorting is what lets the result be compared with a
        // fixed list.
        found.sort();
        return found;
    }

    // Bytes that deflate hardly at all.
    static QByteArray noise(int size, uint seed)
    {
        QByteArray out(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) {
            // Unsigned overflow wraps, so a seed yields the same bytes on every run. Seed 1
            // becomes 1103527590, and its bits from 16 up give 0x41C6, of which the char keeps
            // 0xC6. The low bits are passed over because in such a generator they repeat after a
            // short cycle.
            seed = seed * 1103515245u + 12345u;
            out[i] = char(seed >> 16);
        }
        return out;
    }

    // Writes to the ini of the environment all tests share, so the values outlast the calling test
    // until they are set again.
    void setBounds(qint64 totalBytes, int entries, int ratio)
    {
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("unzip/max_total_bytes"), totalBytes);
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("unzip/max_entries"), entries);
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("unzip/max_ratio"), ratio);
    }

private Q_SLOTS:
    void initTestCase() { mEnv = std::make_unique<TestEnv>(); }
    void init()
    {
        mTmp = new QTemporaryDir;
        // Made ahead of the test because some tests put files or links into the destination before
        // unpacking.
        QVERIFY(QDir().mkpath(dest()));
    }
    void cleanup()
    {
        delete mTmp;
        // Runs after failed tests too. Without it a row that allowed 5 entries or 1 MiB would pass
        // its bound on to the next test. The values are 1 GiB, 20000 entries and a ratio of 100.
        setBounds(1073741824, 20000, 100);
    }

    void nestedFilesWithoutFolderEntries()
    {
        {
            // The inner scope matters: the writer's destructor closes the archive and writes its
            // central directory, without which there would be nothing complete to unpack.
            QZipWriter zip(archive());
            // No entry names the folders a and a/b, so the unpacker has to make both from the
            // file's path. The "empty" folder below is the opposite case, known only from its own
            // entry.
            zip.addFile(QStringLiteral("a/b/c.txt"), "deep");
            zip.addFile(QStringLiteral("蛋/egg.png"), "egg");
            zip.addFile(QStringLiteral("top.txt"), "top");
            zip.addFile(QStringLiteral(".hidden"), "dot");
            zip.addDirectory(QStringLiteral("empty"));
        }
        extractZip(archive(), dest());
        QCOMPARE(read(dest() + "/a/b/c.txt"), QByteArray("deep"));
        QCOMPARE(read(dest() + "/蛋/egg.png"), QByteArray("egg"));
        QCOMPARE(read(dest() + "/top.txt"), QByteArray("top"));
        QCOMPARE(read(dest() + "/.hidden"), QByteArray("dot"));
        QVERIFY(QFileInfo(dest() + "/empty").isDir());
    }

    void destinationIsMade()
    {
        {
            QZipWriter zip(archive());
            zip.addFile(QStringLiteral("x.txt"), "x");
        }
        // Neither "new" nor "new/folder" exists yet, so one missing level is not enough to make.
        const QString fresh = mTmp->filePath(QStringLiteral("new/folder"));
        extractZip(archive(), fresh);
        QCOMPARE(read(fresh + "/x.txt"), QByteArray("x"));
    }

    void entriesLeavingTheDestinationAreRefused_data()
    {
        QTest::addColumn<QString>("entry");
        // Where the file would turn up if the name were obeyed, relative to outside(), not to the
        // destination.
        QTest::addColumn<QString>("escaped");
        QTest::newRow("parent") << "../escaped.txt"
                                << "escaped.txt";
        QTest::newRow("parent inside path") << "a/../../escaped.txt"
                                            << "escaped.txt";
        // This name resolves to a place inside the destination, hence "dest/kept.txt", and is
        // refused all the same: a ".." part is enough, wherever the path ends.
        QTest::newRow("parent, even staying inside") << "a/../kept.txt"
                                                     << "dest/kept.txt";
        QTest::newRow("absolute") << "ABSOLUTE/escaped.txt"
                                  << "escaped.txt";
    }
    void entriesLeavingTheDestinationAreRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, escaped);
        // The table is built before init() makes the row's folder, so the absolute path can only
        // be filled in here.
        entry.replace(QLatin1String("ABSOLUTE"), outside());
        {
            QZipWriter zip(archive());
            zip.addFile(entry, "bad");
            // Placed after the bad entry to show that a refused name costs just that entry and
            // unpacking goes on.
            zip.addFile(QStringLiteral("good.txt"), "good");
        }
        extractZip(archive(), dest());
        QVERIFY(!QFile::exists(outside() + "/" + escaped));
        // Refused, not rewritten into the destination under another name.
        QCOMPARE(QDir(dest()).entryList(QDir::Files | QDir::Hidden), QStringList({"good.txt"}));
        QCOMPARE(read(dest() + "/good.txt"), QByteArray("good"));
    }

    void linkEntriesAreRefused()
    {
        {
            QZipWriter zip(archive());
            // The order is the point: if the link were made, the next entry would be written
            // through it and land in outside().
            zip.addSymLink(QStringLiteral("link"), outside());
            zip.addFile(QStringLiteral("link/escaped.txt"), "bad");
            zip.addSymLink(QStringLiteral("passwd"), QStringLiteral("/etc/passwd"));
        }
        extractZip(archive(), dest());
        QVERIFY(!QFileInfo(dest() + "/link").isSymLink());
        QVERIFY(!QFileInfo(dest() + "/passwd").exists());
        QVERIFY(!QFile::exists(outside() + "/escaped.txt"));
        // "link" was never made, so the file entry only made an ordinary folder of that name.
        QCOMPARE(read(dest() + "/link/escaped.txt"), QByteArray("bad"));
    }

    void linksAlreadyInTheDestinationAreNotFollowed()
    {
        // One link leads to an existing folder, the other to a file that does not exist. Writing
        // through the second would create target.txt, which a check for existing link targets
        // alone would miss.
        QVERIFY(QFile::link(outside(), dest() + "/out"));
        QVERIFY(QFile::link(outside() + "/target.txt", dest() + "/dangling.txt"));
        {
            QZipWriter zip(archive());
            zip.addFile(QStringLiteral("out/escaped.txt"), "bad");
            zip.addFile(QStringLiteral("out/sub/escaped.txt"), "bad");
            // Folder entries need the same care as files, since making "out/made" through the link
            // would create a folder outside.
            zip.addDirectory(QStringLiteral("out/made"));
            zip.addFile(QStringLiteral("dangling.txt"), "bad");
        }
        extractZip(archive(), dest());
        QVERIFY(!QFile::exists(outside() + "/escaped.txt"));
        QVERIFY(!QFile::exists(outside() + "/sub"));
        QVERIFY(!QFile::exists(outside() + "/made"));
        QVERIFY(!QFile::exists(outside() + "/target.txt"));
    }

    void unreadableArchivesDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty path") << "" << QByteArray();
        QTest::newRow("missing") << "missing.zip" << QByteArray();
        QTest::newRow("not a zip") << "text.zip" << QByteArray("just text, no archive at all");
    }
    void unreadableArchivesDoNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QString path;
        if (!name.isEmpty())
            path = mTmp->filePath(name);
        // Only the "not a zip" row has content, so the "missing" row names a file that really is
        // not there, and the "empty path" row passes a null string.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        extractZip(path, dest());
        QVERIFY(QDir(dest()).isEmpty());
    }

    // The bounds refuse an archive whole: nothing of it lands, not even the entries before the
    // one that broke a bound, and a file it would have replaced stays as it was.
    void boundsRefuseTheWholeArchive_data()
    {
        // Chooses the branch that builds the archive; for the entry counts the leading number is
        // also read as a value.
        QTest::addColumn<QString>("archiveKind");
        QTest::addColumn<qint64>("maxTotal");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<bool>("unpacked");
        // What the log says of a refused archive.
        QTest::addColumn<QString>("why");
        const qint64 mib = 1024 * 1024;
        // Both count rows include keep.txt and the sub/ folder entry. For "5 entries" the loop
        // runs i = 2, 3, 4, which adds three files and makes 5, exactly the bound; "6 entries"
        // adds one more.
        QTest::newRow("entries at the bound") << "5 entries" << 64 * mib << 5 << true << "";
        QTest::newRow("one entry too many")
            << "6 entries" << 64 * mib << 5 << false << "6 entries, more than 5";
        // The sizes add up to the bound exactly: 3 bytes of "new", 524285 and 524288 make 1048576.
        // The bound is therefore inclusive.
        QTest::newRow("files at the total") << "two halves of a MiB" << mib << 100 << true << "";
        QTest::newRow("files past the total")
            << "two 600 KiB files" << mib << 100 << false << "its files hold more than 1048576 bytes";
        // The total bound is 64 MiB here, so 8 MiB cannot break it and the ratio alone has to
        // refuse the archive.
        QTest::newRow("small file inflating past the ratio")
            << "8 MiB of zeros" << 64 * mib << 100 << false
            << "entry sub/bomb.bin unpacks to more than 100 times its size";
        // Zeros shrink far beyond 100 to 1 here as well, yet the file is accepted: the ratio is
        // not held against a file this short.
        QTest::newRow("short file inflating freely") << "512 KiB of zeros" << 64 * mib << 100 << true << "";
        QTest::newRow("header understating the size")
            << "size lied about" << 64 * mib << 100 << false << "damaged entry sub/liar.bin";
        QTest::newRow("damaged data")
            << "damaged" << 64 * mib << 100 << false << "damaged entry sub/broken.bin";
    }
    void boundsRefuseTheWholeArchive()
    {
        QFETCH(QString, archiveKind);
        QFETCH(qint64, maxTotal);
        QFETCH(int, maxEntries);
        QFETCH(bool, unpacked);
        QFETCH(QString, why);
        setBounds(maxTotal, maxEntries, 100);
        {
            // The file the archive would replace. The scope closes it, so its content is on disk
            // before unpacking starts.
            QFile old(dest() + "/keep.txt");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }

        TestZip zip;
        // First in the archive, so a refusal that came only on reaching a later entry would
        // already have overwritten the old file.
        zip.add(QStringLiteral("keep.txt"), "new");
        zip.add({"sub/", QByteArray()});
        const qint64 kib = 1024;
        if (archiveKind.endsWith(QLatin1String("entries"))) {
            for (int i = 2; i < archiveKind.section(' ', 0, 0).toInt(); ++i)
                zip.add(QStringLiteral("sub/%1.txt").arg(i), "x");
        } else if (archiveKind == QLatin1String("two halves of a MiB")) {
            // Noise keeps the ratio out of these rows, leaving the total as the one bound that can
            // decide.
            zip.add(QStringLiteral("sub/a.bin"), noise(512 * kib - 3, 1), false);
            zip.add(QStringLiteral("sub/b.bin"), noise(512 * kib, 2), false);
        } else if (archiveKind == QLatin1String("two 600 KiB files")) {
            zip.add(QStringLiteral("sub/a.bin"), noise(600 * kib, 1), false);
            zip.add(QStringLiteral("sub/b.bin"), noise(600 * kib, 2), false);
        } else if (archiveKind == QLatin1String("8 MiB of zeros")) {
            zip.add(QStringLiteral("sub/bomb.bin"), QByteArray(8 * 1024 * kib, '\0'));
        } else if (archiveKind == QLatin1String("512 KiB of zeros")) {
            zip.add(QStringLiteral("sub/blank.bin"), QByteArray(512 * kib, '\0'));
        } else if (archiveKind == QLatin1String("size lied about")) {
            TestZip::Entry e{"sub/liar.bin", QByteArray(4 * 1024 * kib, '\0')};
            // The header claims 100 bytes for 4 MiB of data, so a size check that trusted the
            // header would let it through.
            e.declaredSize = 100;
            zip.add(e);
        } else {
            TestZip::Entry e{"sub/broken.bin", noise(8 * kib, 3)};
            e.damaged = true;
            zip.add(e);
        }
        QVERIFY(zip.write(archive()));

        if (!unpacked) {
            // Has to be set before the call, and the test fails if no such message comes. The
            // reason is escaped because names such as sub/bomb.bin contain dots that a pattern
            // would read as wildcards.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^unzip failed, ") +
                                                    QRegularExpression::escape(why) + QStringLiteral(": ")));
        }
        QCOMPARE(extractZip(archive(), dest()), unpacked);
        if (unpacked) {
            QCOMPARE(read(dest() + "/keep.txt"), QByteArray("new"));
            QVERIFY(QFileInfo(dest() + "/sub").isDir());
        } else {
            // Even the sub/ folder, whose entry comes before the offending one, must not have been
            // made.
            QCOMPARE(everything(dest()), QStringList({"keep.txt"}));
            QCOMPARE(read(dest() + "/keep.txt"), QByteArray("old"));
        }
    }

    // Archives made on a Chinese Windows store names in its code page without the UTF-8 mark.
    void namesAreReadByTheirMark()
    {
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        QVERIFY(gbk);
        TestZip zip;
        // Raw GBK bytes with no mark, next to a marked UTF-8 name further down: the encoding has
        // to be settled entry by entry, not once for the archive.
        zip.add({gbk->fromUnicode(QStringLiteral("猫/")), QByteArray()});
        zip.add({gbk->fromUnicode(QStringLiteral("猫/小猫1.png")), "cat"});
        zip.add({gbk->fromUnicode(QStringLiteral("说明.txt")), "readme", false});
        TestZip::Entry marked{QStringLiteral("蛋/egg.png").toUtf8(), "egg"};
        marked.utf8Name = true;
        zip.add(marked);
        QVERIFY(zip.write(archive()));
        QVERIFY(extractZip(archive(), dest()));
        QCOMPARE(read(dest() + QStringLiteral("/猫/小猫1.png")), QByteArray("cat"));
        QCOMPARE(read(dest() + QStringLiteral("/说明.txt")), QByteArray("readme"));
        QCOMPARE(read(dest() + QStringLiteral("/蛋/egg.png")), QByteArray("egg"));
        // The full listing also catches a second, garbled copy of a name. Sorting goes by code
        // unit, which puts U+732B before U+86CB before U+8BF4.
        QCOMPARE(everything(dest()),
                 QStringList({QStringLiteral("猫"), QStringLiteral("猫/小猫1.png"), QStringLiteral("蛋"),
                              QStringLiteral("蛋/egg.png"), QStringLiteral("说明.txt")}));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestExtractZip)
#include "tst_extractzip.moc"
