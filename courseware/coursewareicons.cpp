/*
 * Chooses the browser's pictures from a fixed table of suffix groups, turned into a hash on first
 * use so that a lookup need not walk the table. Both node functions take an empty mUrl as the mark
 * of a folder, before they look at the suffix or the download flags.
 */
#include "courseware/coursewareicons.h"

#include "cloud/courseware.h"

#include <QHash>
#include <QStringList>

namespace CourseWareIcons {

namespace {

struct IconGroup
{
    const char *picture;
    const char *suffixes;
};

// A list that runs over several literals needs the space at the end of each, or two suffixes would
// join: ".ra" and ".rm" would become ".ra.rm" and neither be found.
const IconGroup kIconGroups[] = {
    {":/images/icon_word.png", ".doc .docx"},
    {":/images/icon_ppt.png", ".ppt .pptx"},
    {":/images/icon_excel.png", ".xls .xlsx .xltx .book"},
    {":/images/icon_exe.png", ".exe"},
    {":/images/icon_apk.png", ".apk"},
    {":/images/icon_audio.png",
     ".wav .mp3 .flac .mpga .mpega .mp2 .mp4a .m3u .sid .aif .aiff .aifc .gsm .wma .wax .ra "
     ".rm .ram .pls .sd2 .qcp .amr .aac .ape .mmf .ogg .wv"},
    {":/images/icon_jpg.png",
     ".jpg .bmp .gif .cur .ief .jpeg .jpe .pcx .png .svg .svgz .tiff .tif .djvu .djv .wbmp "
     ".ras .cdr .pat .cdt .cpt .ico .art .jng .psd .pnm .pbm .pgm .ppm .rgb .xbm .xpm .xwd"},
    {":/images/icon_pdf.png", ".pdf"},
    {":/images/icon_text.png", ".txt .xhtml .csv .css .htm .html .text .xml .json"},
    {":/images/icon_video.png",
     ".mp4 .3gpp .3gp .3g2 .dl .dif .dv .flv .m4v .mpeg .mpg .mpe .vob .qt .mov .mxu .webm "
     ".lsf .lsx .mng .asf .asx .wm .wmv .wmx .avi .movie .fli .mkv .rmvb"},
    {":/images/icon_archive.png", ".zip .7z .rar .gz .bz2 .tgz"},
};

const QHash<QString, QString> &iconsBySuffix()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> bySuffix;
        for (const IconGroup &group : kIconGroups) {
            const QStringList suffixes =
                QString::fromLatin1(group.suffixes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A suffix listed in two groups would take the picture of the later one, as insert()
            // replaces.
            for (const QString &suffix : suffixes)
                bySuffix.insert(suffix, QString::fromLatin1(group.picture));
        }
        return bySuffix;
    }();
    return map;
}

} // namespace

QString forSuffix(const QString &suffix)
{
    // The lookup is exact: ".pdf" finds its picture, while ".PDF" or "pdf" gets the unknown one.
    return iconsBySuffix().value(suffix, QStringLiteral(":/images/icon_unknown.png"));
}

QString typeIcon(const CourseWare &node)
{
    return node.mUrl.isEmpty() ? QStringLiteral(":/images/icon_folder.png") : forSuffix(node.suffix());
}

QString stateIcon(const CourseWare &node)
{
    if (node.mUrl.isEmpty())
        return QString();
    // Asked first, so a file with both flags set shows as downloaded.
    if (node.mDownloaded)
        return QStringLiteral(":/images/icon_file_downloaded.png");
    if (node.mDownloading)
        return QStringLiteral(":/images/icon_file_downloading.png");
    return QStringLiteral(":/images/icon_file_none.png");
}

} // namespace CourseWareIcons
