#include "remote/fileoperatorfactory.h"

#include "common/webaddress.h"
#include "courseware/fileoperator.h"
#include "courseware/htmlfileoperator.h"
#include "courseware/imagefileoperator.h"
#include "courseware/mediafileoperator.h"
#include "courseware/pdffileoperator.h"
#include "courseware/pdfviewer.h"
#include "courseware/pptfileoperator.h"
#include "courseware/shellfileoperator.h"
#include "courseware/wordfileoperator.h"

#include "platform/openablefile.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>

#include <array>

namespace {

constexpr int kKindCount = int(FileOperatorFactory::Kind::Shell) + 1;

std::array<FileOperatorFactory::Creator, kKindCount> &factoryOverrides()
{
    static std::array<FileOperatorFactory::Creator, kKindCount> creators;
    return creators;
}

const QSet<QString> &presentationSuffixes()
{
    static const QSet<QString> set{QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("pps"),
                                   QStringLiteral("ppsx"), QStringLiteral("pptm"), QStringLiteral("ppsm")};
    return set;
}

const QSet<QString> &documentSuffixes()
{
    static const QSet<QString> set{QStringLiteral("doc"), QStringLiteral("docx")};
    return set;
}

const QSet<QString> &imageSuffixes()
{
    static const QSet<QString> set{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("bmp"),
                                   QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("tiff"),
                                   QStringLiteral("mif"),  QStringLiteral("tif"), QStringLiteral("miff"),
                                   QStringLiteral("svg"),  QStringLiteral("jpe"), QStringLiteral("ico")};
    return set;
}

const QSet<QString> &mediaSuffixes()
{
    static const QSet<QString> set{
        QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("wmv"),  QStringLiteral("aac"),
        QStringLiteral("wma"),  QStringLiteral("flac"), QStringLiteral("mid"),  QStringLiteral("mp2"),
        QStringLiteral("ogg"),  QStringLiteral("amr"),  QStringLiteral("ape"),  QStringLiteral("m4a"),
        QStringLiteral("mmf"),  QStringLiteral("wv"),   QStringLiteral("mp4"),  QStringLiteral("avi"),
        QStringLiteral("mpg"),  QStringLiteral("rm"),   QStringLiteral("rmvb"), QStringLiteral("ts"),
        QStringLiteral("mov"),  QStringLiteral("mkv"),  QStringLiteral("flv"),  QStringLiteral("3gp"),
        QStringLiteral("mpeg"), QStringLiteral("vob"),  QStringLiteral("dts"),  QStringLiteral("asf")};
    return set;
}

// Every other file is shown the way the desktop shows it: opened with its program, the phone's
// words becoming key strokes.
FileOperator *builtInOperator(FileOperatorFactory::Kind kind, const QString &path, const PlatMgr *platform)
{
    using Kind = FileOperatorFactory::Kind;
    switch (kind) {
    case Kind::Image:
        return new ImageFileOperator(path);
    case Kind::Media:
        return new MediaFileOperator(path);
    case Kind::Pdf:
        return new PDFFileOperator(path);
    case Kind::Presentation:
        return new PPTFileOperator(path);
    case Kind::Document:
        return new WordFileOperator(path);
    case Kind::WebPage:
        return new HtmlFileOperator(path, platform);
    case Kind::Shell:
        break;
    }
    return new ShellFileOperator(path);
}

} // namespace

QString FileOperatorFactory::suffixOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool FileOperatorFactory::isPresentationSuffix(const QString &lowerSuffix)
{
    return presentationSuffixes().contains(lowerSuffix);
}

FileOperatorFactory::Kind FileOperatorFactory::kindFor(const QString &path)
{
    const QString suffix = suffixOf(path);
    // A web page under any other name is shown in the confined page viewer only, never by the
    // program the name would pick.
    if (!isWebAddress(path) && OpenableFile::isPage(path))
        return Kind::WebPage;
    if (isPresentationSuffix(suffix))
        return Kind::Presentation;
    if (documentSuffixes().contains(suffix))
        return Kind::Document;
    if (imageSuffixes().contains(suffix))
        return Kind::Image;
    if (mediaSuffixes().contains(suffix))
        return Kind::Media;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || isWebAddress(path))
        return Kind::WebPage;
    if (suffix == QLatin1String("pdf"))
        return Kind::Pdf;
    return Kind::Shell;
}

QString FileOperatorFactory::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Presentation:
        return QStringLiteral("Presentation");
    case Kind::Document:
        return QStringLiteral("Document");
    case Kind::Image:
        return QStringLiteral("Image");
    case Kind::Media:
        return QStringLiteral("Media");
    case Kind::WebPage:
        return QStringLiteral("WebPage");
    case Kind::Pdf:
        return QStringLiteral("Pdf");
    case Kind::Shell:
        return QStringLiteral("Shell");
    }
    return QString();
}

FileOperator *FileOperatorFactory::create(Kind kind, const QString &path, const PlatMgr *platform)
{
    const Creator &creator = factoryOverrides()[std::size_t(kind)];
    return creator ? creator(path) : builtInOperator(kind, path, platform);
}

void FileOperatorFactory::setCreator(Kind kind, Creator creator)
{
    factoryOverrides()[std::size_t(kind)] = std::move(creator);
}

void FileOperatorFactory::resetCreators()
{
    for (Creator &creator : factoryOverrides())
        creator = nullptr;
}
