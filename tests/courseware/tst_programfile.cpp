/*
 * Writes small files into a temporary folder and checks the verdict of ProgramFile::isProgram on
 * them. The data table gives a name, contents, execute permission and expected verdict; the test
 * creates the file, sets its permissions and then asks, so permission, contents and name are tried
 * separately. A second test asks about a link, a folder and a missing path in the same folder.
 */
#include "courseware/programfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// What counts as a program that the desktop would start, on real files.
class TestProgramFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mDir;

private Q_SLOTS:
    void isProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("program");

        // The literal is split because "E" is a hex digit and would be read as part of \x7f. The
        // length 8 keeps the final zero byte, where a plain C string would end at 7.
        const QByteArray elf("\x7f"
                             "ELF\x02\x01\x01\x00",
                             8);
        const QByteArray launcher("[Desktop Entry]\nType=Application\nName=Lesson\nExec=sh -c 'echo hi'\n");
        QTest::newRow("text document") << "notes.txt" << QByteArray("plain words\n") << false << false;
        QTest::newRow("spreadsheet") << "marks.xlsx" << QByteArray("PK\x03\x04", 4) << false << false;
        QTest::newRow("javascript source") << "quiz.js" << QByteArray("alert(1);\n") << false << false;
        QTest::newRow("execute permission") << "notes.txt" << QByteArray("plain words\n") << true << true;
        QTest::newRow("binary without permission") << "picture.png" << elf << false << true;
        QTest::newRow("script without permission")
            << "readme.txt" << QByteArray("#!/usr/bin/python3\n") << false << true;
        QTest::newRow("shell script by name") << "install.sh" << QByteArray("echo hi\n") << false << true;
        QTest::newRow("launcher by name") << "lesson.desktop" << launcher << false << true;
        QTest::newRow("launcher by contents") << "lesson" << launcher << false << true;
        QTest::newRow("windows program")
            << "setup.exe" << QByteArray("MZ\x90\x00\x03\x00", 6) << false << true;
    }

    void isProgram()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, program);
        // A folder per row keeps the file name exactly as given while the two notes.txt rows stay
        // apart: "text document" becomes text_document/notes.txt.
        const QString path = mDir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')) +
                             QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QFile::Permissions permissions =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (executable)
            permissions |= QFile::ExeOwner | QFile::ExeUser;
        QVERIFY(QFile::setPermissions(path, permissions));

        QString why;
        QCOMPARE(ProgramFile::isProgram(path, &why), program);
        // The reason must be filled in exactly when the verdict is true, and stay empty for a
        // document.
        QCOMPARE(why.isEmpty(), !program);
    }

    // A link is judged by what it points to; a folder or a missing file runs nothing.
    void linksFoldersAndMissingFiles()
    {
        const QString target = mDir.filePath(QStringLiteral("run"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("echo hi\n");
        file.close();
        // "run" has no suffix and no "#!" line, so the execute permission is what makes it a
        // program.
        QVERIFY(QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner));
        const QString link = mDir.filePath(QStringLiteral("slides.pdf"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(ProgramFile::isProgram(link));

        // A folder carries execute permission too, for entering it, so that bit alone must not
        // decide.
        QVERIFY(!ProgramFile::isProgram(mDir.path()));
        QVERIFY(!ProgramFile::isProgram(mDir.filePath(QStringLiteral("missing.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestProgramFile)
#include "tst_programfile.moc"
