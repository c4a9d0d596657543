#include "platform/openablefile.h"
#include "platform/privatecopy.h"
#include "platform/shellopen.h"
#include "samplepdf.h"
#include "testclips.h"
#include "testzip.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QByteArray kElf("\x7f"
                      "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00",
                      20);
const QByteArray kLauncher("[Desktop Entry]\nType=Application\nName=Lesson\nExec=sh -c 'echo hi'\n");

// An OLE store's first sector, as .msi installers and the older Office files begin.
QByteArray oleStore()
{
    QByteArray bytes("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    bytes += QByteArray(512 - bytes.size(), '\0');
    return bytes;
}

QByteArray debianPackage()
{
    return QByteArray("!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n");
}

QByteArray rpmPackage()
{
    QByteArray bytes("\xed\xab\xee\xdb\x03\x00\x00\x00", 8);
    return bytes + QByteArray(96 - bytes.size(), '\0');
}

QByteArray jarArchive()
{
    TestZip zip;
    zip.add(QStringLiteral("META-INF/MANIFEST.MF"), "Manifest-Version: 1.0\nMain-Class: Evil\n");
    zip.add(QStringLiteral("Evil.class"), QByteArray("\xca\xfe\xba\xbe\x00\x00\x00\x34", 8));
    return zip.bytes();
}

QByteArray wordDocument()
{
    TestZip zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"><Override PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    zip.add(QStringLiteral("word/document.xml"), "<w:document/>");
    return zip.bytes();
}

const QByteArray kPage(
    "<!DOCTYPE html>\n<html><head><title>x</title></head><body><script>fetch('x')</script></body></html>\n");

QByteArray plainZip()
{
    TestZip zip;
    zip.add(QStringLiteral("slides/slide1.xml"), "<slide/>");
    return zip.bytes();
}

QByteArray wordDocumentWithClasses()
{
    TestZip zip;
    zip.add(QStringLiteral("[Content_Types].xml"), "<Types/>");
    zip.add(QStringLiteral("word/document.xml"), "<w:document/>");
    zip.add(QStringLiteral("Evil.class"), QByteArray("\xca\xfe\xba\xbe\x00\x00\x00\x34", 8));
    return zip.bytes();
}

// An OpenXML package with the Visual Basic part that macro-enabled documents carry.
QByteArray macroDocument(const QString &folder)
{
    TestZip zip;
    zip.add(QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>");
    zip.add(folder + QStringLiteral("/document.xml"), "<w:document/>");
    zip.add(folder + QStringLiteral("/vbaProject.bin"), oleStore());
    return zip.bytes();
}

QByteArray presentation()
{
    TestZip zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"><Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>");
    zip.add(QStringLiteral("ppt/presentation.xml"), "<p:presentation/>");
    return zip.bytes();
}

// An OpenDocument text: its type stored, uncompressed, as the first entry.
QByteArray openDocumentText()
{
    TestZip zip;
    zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", false);
    zip.add(QStringLiteral("content.xml"), "<office:document-content/>");
    zip.add(QStringLiteral("META-INF/manifest.xml"), "<manifest:manifest/>");
    return zip.bytes();
}

QByteArray pngPicture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Which files may go to the desktop's opener: documents and media by their contents and by the
// type the desktop sees, never a program, script, package or archive, whatever its name.
class TestOpenableFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mDir;

    struct Pushed
    {
        const char *tag;
        QString name;
        QByteArray content;
        bool executable;
        bool opens;
    };

    // Files as a phone or the platform pushes them; "" content means a real file made below.
    QList<Pushed> pushedFiles()
    {
        return {
            {"jar", "evil.jar", jarArchive(), false, false},
            {"python", "evil.py", "import os\nos.system('id')\n", false, false},
            {"perl", "evil.pl", "system('id');\n", false, false},
            {"debian package", "evil.deb", debianPackage(), false, false},
            {"rpm package", "evil.rpm", rpmPackage(), false, false},
            {"appimage", "Evil.AppImage", kElf, false, false},
            {"windows installer", "evil.msi", oleStore(), false, false},
            {"launcher by name", "lesson.desktop", kLauncher, false, false},
            {"launcher by contents", "lesson", kLauncher, false, false},
            {"binary named pdf", "slides.pdf", kElf, false, false},
            {"script named txt", "readme.txt", "#!/bin/sh\nrm -rf ~\n", false, false},
            {"shell script by name", "install.sh", "echo hi\n", false, false},
            {"windows program", "setup.exe", QByteArray("MZ\x90\x00\x03\x00", 6), false, false},
            {"javascript source", "quiz.js", "alert(1);\n", false, false},
            {"text with execute permission", "notes.txt", "plain words\n", true, false},
            {"real pdf", "lesson.pdf", QByteArray(), false, true},
            {"png picture", "board.png", pngPicture(), false, true},
            {"mp4 video", "video.mp4", QByteArray(), false, true},
            {"word document", "lesson.docx", wordDocument(), false, true},
            {"bare spreadsheet container", "marks.xlsx", QByteArray("PK\x03\x04", 4), false, false},
            {"java archive named docx", "report.docx", jarArchive(), false, false},
            {"zip without content types named pptx", "slides.pptx", plainZip(), false, false},
            {"word document with java classes", "mixed.docx", wordDocumentWithClasses(), false, false},
            {"real presentation", "lesson.pptx", presentation(), false, true},
            {"macro word document", "lesson.docm", macroDocument(QStringLiteral("word")), false, false},
            {"macro sheet", "marks.xlsm", macroDocument(QStringLiteral("xl")), false, false},
            {"macro show", "slides.pptm", macroDocument(QStringLiteral("ppt")), false, false},
            {"macros named docx", "plain.docx", macroDocument(QStringLiteral("word")), false, false},
            {"macro-free document named docm", "plain.docm", wordDocument(), false, false},
            {"real text document", "lesson.odt", openDocumentText(), false, true},
            // Both documents: it opens as the text document it is.
            {"text document named as another", "lesson.ods", openDocumentText(), false, true},
            {"older word document", "old.doc", oleStore(), false, true},
            // A letter an older editor saved as RTF under a Word name.
            {"rtf letter named doc", "letter.doc", "{\\rtf1\\ansi Dear parents,\\par}\n", false, true},
            {"text document", "notes.txt", "plain words\n", false, true},
            {"web page", "page.html", kPage, false, false},
            {"web page named xhtml", "page.xhtml", kPage, false, false},
            {"web page named xht", "page.xht", kPage, false, false},
            {"web page named txt", "page.txt", kPage, false, false},
            {"web page named doc", "page.doc", kPage, false, false},
            {"web page named pptx", "page.pptx", kPage, false, false},
            {"svg picture", "board.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>1</script></svg>",
             false, false},
            {"edit list named mp4", "clip.mp4", "# mpv EDL v0\n/etc/passwd,0,1\n", false, false},
            {"playlist named mp4", "list.mp4", "#EXTM3U\n#EXTINF:1,x\nhttp://127.0.0.1:9/x.mp4\n", false,
             false},
            {"text named as a picture", "board.jpg", "plain words\n", false, false},
            {"mp3 sound", "tone.mp3", QByteArray(), false, true},
            {"m4a sound", "tone.m4a", QByteArray(), false, true},
        };
    }

    QString writePushed(const Pushed &file)
    {
        const QString folder = mDir.filePath(QString::fromLatin1(file.tag).replace(' ', '_'));
        if (!QDir().mkpath(folder))
            return QString();
        QString path = folder + QLatin1Char('/') + file.name;
        if (file.name.endsWith(QLatin1String(".pdf")) && file.content.isEmpty()) {
            if (!SamplePdf::write(path, 1))
                return QString();
        } else if (file.name.endsWith(QLatin1String(".mp4")) && file.content.isEmpty()) {
            path = TestClips::make(folder, file.name, 0.5);
        } else if (file.name.endsWith(QLatin1String(".m4a")) || file.name.endsWith(QLatin1String(".mp3"))) {
            path = TestClips::makeAudio(folder, file.name, 0.5);
        } else {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.content) != file.content.size())
                return QString();
        }
        QFile::Permissions permissions =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (file.executable)
            permissions |= QFile::ExeOwner | QFile::ExeUser;
        QFile::setPermissions(path, permissions);
        return path;
    }

private Q_SLOTS:
    void cleanup() { ShellOpen::setStarter(nullptr); }

    // Every pushed file through the desktop's opener, with a stand-in "xdg-open" first on PATH
    // that writes down what it is given: only the documents reach it.
    void onlyDocumentsReachTheOpener()
    {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened.txt"));
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.toUtf8() + "'\n");
        }
        QVERIFY(QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + oldPath);

        QStringList expected;
        for (const Pushed &file : pushedFiles()) {
            const QString path = writePushed(file);
            QVERIFY2(!path.isEmpty(), file.tag);
            QString why;
            const bool openable = OpenableFile::isOpenable(path, &why);
            QVERIFY2(openable == file.opens, qPrintable(QStringLiteral("%1: %2").arg(file.tag, why)));
            QCOMPARE(why.isEmpty(), file.opens);
            QCOMPARE(ShellOpen::openFile(path), file.opens);
            if (file.opens)
                expected << path;
        }
        const auto recorded = [&record]() {
            QFile file(record);
            if (!file.open(QIODevice::ReadOnly))
                return QStringList();
            return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QTRY_COMPARE_WITH_TIMEOUT(recorded().size(), expected.size(), 10000);
        QTest::qWait(300);
        qputenv("PATH", oldPath);
        QStringList got = recorded();
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    // A document under another document's name goes to the desktop under the name of what it
    // is, so that it opens as that; any other file keeps its name. A refusal says what was
    // found, by contents and by name.
    void documentsOpenAsWhatTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("handedOnAs");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("rtf letter named doc")
            << "letter.doc" << QByteArray("{\\rtf1\\ansi Dear parents,\\par}\n") << "letter.rtf" << QString();
        QTest::newRow("rtf letter of two dots")
            << "letter.2026.doc" << QByteArray("{\\rtf1\\ansi Dear parents,\\par}\n") << "letter.2026.rtf"
            << QString();
        QTest::newRow("text as it is")
            << "notes.txt" << QByteArray("plain words\n") << "notes.txt" << QString();
        QTest::newRow("text named as a picture")
            << "board.jpg" << QByteArray("plain words\n") << QString()
            << "by its contents it is text/plain (plain text document), by its name image/jpeg";
        QTest::newRow("page named doc")
            << "page.doc" << QByteArray("<!DOCTYPE html><html><script>alert(1)</script></html>") << QString()
            << "a page or picture that runs scripts";
    }
    void documentsOpenAsWhatTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, handedOnAs);
        QFETCH(QString, refusal);
        const QString path = mDir.filePath(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        QString why;
        QCOMPARE(OpenableFile::isOpenable(path, &why), refusal.isEmpty());
        if (refusal.isEmpty())
            QCOMPARE(OpenableFile::nameForContents(path), handedOnAs);
        else
            QVERIFY2(why.contains(refusal), qPrintable(why));
    }

    // The two types together: a container passes only as an office document, a document type
    // by contents only under a document name.
    void typePairs_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("opens");
        QTest::newRow("pdf") << "application/pdf"
                             << "application/pdf" << true;
        QTest::newRow("odt in zip") << "application/zip"
                                    << "application/vnd.oasis.opendocument.text" << true;
        QTest::newRow("xls in ole") << "application/x-ole-storage"
                                    << "application/vnd.ms-excel" << true;
        QTest::newRow("zip as picture") << "application/zip"
                                        << "image/png" << false;
        QTest::newRow("plain zip") << "application/zip"
                                   << "application/zip" << false;
        QTest::newRow("text as python") << "text/plain"
                                        << "text/x-python" << false;
        QTest::newRow("text as shell") << "text/plain"
                                       << "application/x-shellscript" << false;
        QTest::newRow("text as audio") << "text/plain"
                                       << "audio/mpeg" << false;
        QTest::newRow("page as text") << "text/html"
                                      << "text/plain" << false;
        QTest::newRow("text as page") << "text/plain"
                                      << "text/html" << false;
        QTest::newRow("png named jpeg") << "image/png"
                                        << "image/jpeg" << true;
        QTest::newRow("rtf named doc") << "application/rtf"
                                       << "application/msword" << true;
        QTest::newRow("text named pdf") << "text/plain"
                                        << "application/pdf" << true;
        QTest::newRow("pdf named as a picture") << "application/pdf"
                                                << "image/png" << false;
        QTest::newRow("playlist as video") << "audio/x-mpegurl"
                                           << "video/mp4" << false;
        QTest::newRow("macro document") << "application/zip"
                                        << "application/vnd.ms-word.document.macroEnabled.12" << false;
    }

    void typePairs()
    {
        QFETCH(QString, content);
        QFETCH(QString, desktop);
        QFETCH(bool, opens);
        QCOMPARE(OpenableFile::isOpenableType(content, desktop), opens);
    }

    // A link is judged by what it points to; a folder or a missing file is refused.
    void linksFoldersAndMissingFiles()
    {
        const QString target = mDir.filePath(QStringLiteral("run"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("echo hi\n");
        file.close();
        QVERIFY(QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner));
        const QString link = mDir.filePath(QStringLiteral("slides.pdf"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(!OpenableFile::isOpenable(link));

        QVERIFY(!OpenableFile::isOpenable(mDir.path()));
        QVERIFY(!OpenableFile::isOpenable(mDir.filePath(QStringLiteral("missing.txt"))));
    }

    // A page is shown only when its contents are text: a Word file or an archive named .html
    // would be a screenful of garbled characters.
    void pageText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("text");
        QTest::newRow("page") << QByteArray("<!DOCTYPE html><html><body>课</body></html>") << true;
        QTest::newRow("page without a doctype") << QByteArray("<p>第一课</p>\n") << true;
        QTest::newRow("plain text") << QByteArray("第一课\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("Word 97 file") << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1") + QByteArray(504, '\0')
                                      << false;
        QTest::newRow("zip") << QByteArray("PK\x03\x04") + QByteArray(60, '\0') << false;
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(40, '\0') << false;
    }
    void pageText()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, text);
        const QString path = mDir.filePath(QStringLiteral("lesson.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QString why;
        QCOMPARE(OpenableFile::isPageText(path, &why), text);
        QCOMPARE(why.isEmpty(), text);
    }

    // A file of the program's own on the copy's disk costs no second write: the copy is the
    // same file under another name, and a replace of the file (whole, by a rename, as every
    // route does) leaves the copy as it was; one that others may write is copied.
    void privateCopyOfAnOwnFileIsALink()
    {
        const QString folder = mDir.filePath(QStringLiteral("linked"));
        const QString source = mDir.filePath(QStringLiteral("lesson.mp4"));
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(source, "first"));
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QString why;
        const QString copy = PrivateCopy::make(source, folder, &why);
        QVERIFY2(!copy.isEmpty(), qPrintable(why));
        struct stat a
        {
        }, b{};
        QVERIFY(::stat(QFile::encodeName(source).constData(), &a) == 0);
        QVERIFY(::stat(QFile::encodeName(copy).constData(), &b) == 0);
        QCOMPARE(b.st_ino, a.st_ino);
        QVERIFY(write(source + QStringLiteral(".new"), "second"));
        QVERIFY(::rename(QFile::encodeName(source + QStringLiteral(".new")).constData(),
                         QFile::encodeName(source).constData()) == 0);
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("first"));

        QVERIFY(QFile::setPermissions(source, QFile::permissions(source) | QFile::WriteOther));
        const QString separate = PrivateCopy::make(source, folder, &why);
        QVERIFY(::stat(QFile::encodeName(source).constData(), &a) == 0);
        QVERIFY(::stat(QFile::encodeName(separate).constData(), &b) == 0);
        QVERIFY(b.st_ino != a.st_ino);
    }

    // The copy that is handed on: same name and contents, in a folder of its own below the
    // copies' folder, no execute permission whatever the source had; a pipe or a folder in the
    // file's place is refused at once, without waiting for a writer.
    void privateCopies()
    {
        const QString folder = mDir.filePath(QStringLiteral("copies"));
        const QString source = mDir.filePath(QStringLiteral("notes 1 & 2.txt"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain words\n");
        file.close();
        QVERIFY(QFile::setPermissions(source, QFile::permissions(source) | QFile::ExeOwner));
        QString why;
        const QString copy = PrivateCopy::make(source, folder, &why);
        QVERIFY2(!copy.isEmpty(), qPrintable(why));
        QVERIFY(copy.startsWith(folder + QLatin1Char('/')));
        QCOMPARE(QFileInfo(copy).fileName(), QFileInfo(source).fileName());
        QFile made(copy);
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), QByteArray("plain words\n"));
        QVERIFY(!(QFile::permissions(copy) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // Checked as a copy: the executable source would not pass, its copy does.
        QVERIFY(!OpenableFile::isOpenable(source));
        QVERIFY(!PrivateCopy::checked(source, folder, &OpenableFile::isOpenable, &why).isEmpty());

        const QString pipe = mDir.filePath(QStringLiteral("pipe.txt"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(PrivateCopy::make(pipe, folder, &why).isEmpty());
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(PrivateCopy::make(mDir.path(), folder, &why).isEmpty());
        const QString refused = mDir.filePath(QStringLiteral("page.txt"));
        QFile page(refused);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(kPage);
        page.close();
        const int before = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        QVERIFY(PrivateCopy::checked(refused, folder, &OpenableFile::isOpenable, &why).isEmpty());
        QVERIFY(!why.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before);
    }
};

QTEST_MAIN(TestOpenableFile)
#include "tst_openablefile.moc"
