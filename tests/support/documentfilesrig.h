#pragma once

// The file operators' tests' common ground, as a base of the test object: throw-away application
// and data directories, a folder for the documents, and the desktop's opening of file URLs caught
// by a recorder. Call setUpDocumentFiles() in initTestCase and releaseFileUrls() in
// cleanupTestCase.

#include "testenv.h"
#include "urlopenrecorder.h"

#include <QDesktopServices>
#include <QFile>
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
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &mOpener, "open");
    }

    static void releaseFileUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // A document of that name in the folder with the content; its path.
    QString writeDocument(const QString &name, const QByteArray &content)
    {
        const QString path = mFiles->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }
};
