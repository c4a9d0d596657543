/*
 * Checks the path rules of InstallPaths with data tables: Qt Test runs each test method once per
 * row that its _data partner adds. The name and record checks work on strings alone, while the
 * link check builds a new folder tree with real symbolic links for every row, so no row sees
 * another's files. Where a function reports a problem as text, only empty (accepted) or not empty
 * (refused) is compared, so the wording may change freely.
 */
#include "updater/installpaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// How archive entry names are judged before the installer writes anything, and how paths are
// judged against the links on the disk right before each write.
class TestInstallPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("relative");
        QTest::newRow("plain") << "Answer" << false << "Answer";
        QTest::newRow("nested") << "lib/plugins/a.so" << false << "lib/plugins/a.so";
        QTest::newRow("folder") << "lib/" << false << "lib";
        QTest::newRow("dot parts and doubled separators") << "./lib//a.so" << false << "lib/a.so";
        QTest::newRow("hidden file") << ".config" << false << ".config";
        // Two dots count as a parent step only when they are the whole part between separators.
        QTest::newRow("dots in a name") << "a..b/..c" << false << "a..b/..c";
        // Dropping the dot part leaves nothing, so an empty relative path is a valid result and
        // stands for the installation's own folder.
        QTest::newRow("installation itself") << "./" << false << "";
        QTest::newRow("parent first") << "../x" << true << "";
        QTest::newRow("parent past the top") << "a/../../x" << true << "";
        // This would resolve to "x", still inside, yet it is refused: a parent part is not
        // resolved first and then judged.
        QTest::newRow("parent staying inside") << "a/../x" << true << "";
        // A backslash is an ordinary file name character on Linux, but here it must separate parts
        // as a slash does.
        QTest::newRow("parent, Windows separator") << "..\\x" << true << "";
        QTest::newRow("parent inside, Windows separator") << "a\\..\\..\\x" << true << "";
        QTest::newRow("absolute") << "/abs/x" << true << "";
        QTest::newRow("absolute, Windows separator") << "\\abs\\x" << true << "";
        QTest::newRow("drive") << "C:/Windows/x" << true << "";
        QTest::newRow("drive without separator") << "c:x" << true << "";
        // The system would cut the name at the NUL and write a file the update never listed.
        QTest::newRow("NUL in a name")
            << QString(QStringLiteral("data/a.t") + QChar(0) + QStringLiteral("xt")) << true << "";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QFETCH(QString, relative);
        QCOMPARE(!InstallPaths::nameProblem(name).isEmpty(), refused);
        // Refused names have no relative path to compare; the empty string in their rows is only a
        // filler.
        if (!refused)
            QCOMPARE(InstallPaths::relativePath(name), relative);
    }

    void installerFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("installer");
        // The installer's program and folder are updated like the rest; its records never are.
        QTest::newRow("its folder entry") << "updater" << false;
        QTest::newRow("its program") << "updater/Updater" << false;
        QTest::newRow("deeper") << "updater/lib/a.so" << false;
        QTest::newRow("its marker") << "updater/update.marker" << true;
        QTest::newRow("its lock") << "updater/update.lock" << true;
        QTest::newRow("a shared installation's backup") << "updater/update.backup/Answer" << true;
        // The folder is matched with its case.
        QTest::newRow("capital U is another folder") << "Updater/x" << false;
        QTest::newRow("a file named like a record elsewhere") << "update.lock" << false;
        QTest::newRow("longer name") << "updater2/x" << false;
    }
    void installerFolder()
    {
        QFETCH(QString, relative);
        QFETCH(bool, installer);
        QCOMPARE(InstallPaths::isInstallerPath(relative), installer);
    }

    // Links already on the disk: inside the installation they may be used, outside or nowhere
    // they may not, and a file entry replaces a link at its own place instead of following it.
    void linksOnDisk_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("replacesLast");
        QTest::addColumn<bool>("refused");
        // Parts that do not exist yet are no problem, unlike a link whose target is missing.
        QTest::newRow("new path") << "new/deep/file" << true << false;
        QTest::newRow("existing folder") << "lib/a.so" << true << false;
        QTest::newRow("through an inside link") << "libs/a.so" << true << false;
        QTest::newRow("through a link outside") << "ext/x" << true << true;
        // This row and the next judge the same link; only replacesLast differs. As a folder it
        // would be followed outside, as a file it is replaced where it stands.
        QTest::newRow("link outside as a folder entry") << "ext" << false << true;
        QTest::newRow("link outside replaced as a file") << "ext" << true << false;
        QTest::newRow("through a link to nowhere") << "gone/x" << true << true;
        QTest::newRow("through a link to the parent") << "up/x" << true << true;
        QTest::newRow("through an absolute link inside") << "abs/a.so" << true << false;
    }
    void linksOnDisk()
    {
        QFETCH(QString, relative);
        QFETCH(bool, replacesLast);
        QFETCH(bool, refused);
        QTemporaryDir tmp;
        // The installation sits one level below the temporary folder, so that "outside" and the
        // parent are real places beyond it that still vanish with the row.
        const QString root = QDir(tmp.path()).canonicalPath() + QStringLiteral("/inst");
        QVERIFY(QDir().mkpath(root + "/lib"));
        QVERIFY(QDir().mkpath(tmp.path() + "/outside"));
        // The target is stored as written, and a relative one is resolved from the link's own
        // folder: "../outside" in inst leads to the sibling of inst.
        const auto makeLink = [&](const QByteArray &target, const QString &name) {
            return ::symlink(target.constData(), QFile::encodeName(root + "/" + name).constData()) == 0;
        };
        QVERIFY(makeLink("lib", "libs"));
        QVERIFY(makeLink("../outside", "ext"));
        QVERIFY(makeLink("missing", "gone"));
        QVERIFY(makeLink("..", "up"));
        QVERIFY(makeLink(QFile::encodeName(root + "/lib"), "abs"));
        QCOMPARE(!InstallPaths::linkProblem(root, relative, replacesLast).isEmpty(), refused);
    }
};

QTEST_GUILESS_MAIN(TestInstallPaths)
#include "tst_installpaths.moc"
