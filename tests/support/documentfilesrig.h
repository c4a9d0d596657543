#pragma once

// The file operators' tests' common ground, as a base of the test object: throw-away application
// and data directories, a folder for the documents, and the desktop's opening of file URLs caught
// by a recorder. Call setUpDocumentFiles() in initTestCase and releaseFileUrls() in
// cleanupTestCase.

#include "copyof.h"
#include "courseware/fileoperator.h"
#include "testenv.h"
#include "testzip.h"
#include "urlopenrecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class DocumentFilesRig
{
protected:
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<QTemporaryDir> mFiles;
    UrlOpenRecorder mOpener;

    void setUpDocumentFiles()
    {
        mEnv.reset(new TestEnv);
        mFiles.reset(new QTemporaryDir);
        QVERIFY(mFiles->isValid());
        mOpener.recordFileOpens();
    }

    static void releaseFileUrls() { UrlOpenRecorder::releaseFileOpens(); }

    // Whether the desktop was given the program's own copy of `path`: a file of the same name
    // and contents in the folder of copies, not the file itself.
    static bool isCopyOf(const QUrl &url, const QString &path) { return ::isCopyOf(url.toLocalFile(), path); }

    // A document of that name in the folder with the content; its path.
    QString writeDocument(const QString &name, const QByteArray &content)
    {
        const QString path = mFiles->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    // The smallest office document the name's type stands for, as the desktop's opener is given
    // only real ones: an OLE store for the older formats, an OpenXML package for the others.
    static QByteArray officeBytes(const QString &name)
    {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == QLatin1String("doc") || suffix == QLatin1String("ppt") ||
            suffix == QLatin1String("pps") || suffix == QLatin1String("xls")) {
            QByteArray bytes("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
            return bytes + QByteArray(512 - bytes.size(), '\0');
        }
        TestZip zip;
        zip.add(QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>");
        zip.add(QStringLiteral("docProps/app.xml"), "<Properties/>");
        return zip.bytes();
    }

public:
    // Gives the operator, through its base as callers reach it, the word of that name (goto_page
    // goes to page 3); false for a word it does not have.
    static bool callOperation(FileOperator *op, const QString &operation)
    {
        const QMap<QString, void (FileOperator::*)()> words{
            {"page_down", &FileOperator::page_down},
            {"page_up", &FileOperator::page_up},
            {"zoom_in", &FileOperator::zoom_in},
            {"zoom_out", &FileOperator::zoom_out},
            {"resume", &FileOperator::resume},
            {"pause", &FileOperator::pause},
            {"volume_up", &FileOperator::volume_up},
            {"volume_down", &FileOperator::volume_down},
            {"fast_forward", &FileOperator::fast_forward},
            {"fast_backward", &FileOperator::fast_backward},
        };
        if (operation == QLatin1String("goto_page"))
            op->goto_page(3);
        else if (words.contains(operation))
            (op->*words.value(operation))();
        else
            return false;
        return true;
    }
};
