/*
 * Builds small Office Open XML packages, a presentation or a Word document, by joining XML strings
 * and zipping them. The two public functions each collect a list of part names and contents, which
 * writePackage zips in list order and writes to the target as a whole. Parts refer to one another
 * through ids that relationships gives out by position, so the order of a relationship list fixes
 * the numbers that other XML must use. Some helpers return XML with elements still open, which the
 * caller must close. Text from callers goes through escaped before it enters a part.
 */
#include "ooxml.h"

#include <private/qzipwriter_p.h>

#include <QBuffer>
#include <QSaveFile>

namespace Ooxml {

namespace {

// Must be the very first bytes of a part, since XML allows its declaration nowhere else; each part
// therefore starts from this text.
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Namespace names are identifiers that readers compare character by character; nothing is fetched
// from them, and a changed letter makes the elements unknown.
const char kNsA[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char kNsR[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kNsP[] = "http://schemas.openxmlformats.org/presentationml/2006/main";
// Ends in a slash so that a short type can be appended, as with "slide" or "theme".
const char kRelBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Ends in a dot for the same purpose: "theme+xml" completes the type of the theme part.
const char kTypeBase[] = "application/vnd.openxmlformats-officedocument.";

// HTML escaping suits XML here because the entities it produces for angle brackets, ampersand and
// double quote are defined in XML as well. That makes the result usable in both element text and
// quoted attributes, and UTF-8 matches the declared encoding.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Numbers the entries rId1, rId2 and so on in list order. Inserting an entry in the middle shifts
// the ids after it, so the XML that uses them has to change too. Targets are relative to the
// folder of the part that owns the list, hence the "../" in some of them.
QByteArray relationships(const QList<QPair<QByteArray, QByteArray>> &typeAndTarget)
{
    QByteArray xml = kXmlHead;
    xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 1;
    for (const auto &rel : typeAndTarget) {
        xml += "<Relationship Id=\"rId" + QByteArray::number(id++) + "\" Type=\"" + kRelBase + rel.first +
               "\" Target=\"" + rel.second + "\"/>";
    }
    return xml + "</Relationships>";
}

// Part names begin with a slash here, while the zip entries for the same parts have none.
// Relationship files are covered by the default for "rels"; an XML part without an override would
// count as plain application/xml, so callers list each one that has a type of its own.
QByteArray contentTypes(const QList<QPair<QByteArray, QByteArray>> &partAndType)
{
    QByteArray xml = kXmlHead;
    xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto &part : partAndType)
        xml += "<Override PartName=\"" + part.first + "\" ContentType=\"" + kTypeBase + part.second + "\"/>";
    return xml + "</Types>";
}

// The package's parts in the order office programs write them: "[Content_Types].xml", the package
// relationships, then the main part's folder, which is how file(1) tells a presentation from a Word
// document.
bool writePackage(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    // The zip writer closes its device when done, which a QSaveFile does not allow: the package
    // is made in memory and written whole.
    QByteArray zipped;
    {
        QBuffer buffer(&zipped);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter zip(&buffer);
        for (const auto &part : parts)
            zip.addFile(part.first, part.second);
        // Closing writes the zip's directory at the end of the data, so it has to happen before
        // the bytes are used below.
        zip.close();
    }
    // QSaveFile writes to a temporary file and puts it in place only at commit. If opening or
    // writing fails, commit is not reached and an existing file at the path stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(zipped) == zipped.size() && file.commit();
}

// Opens the shape tree and leaves it open: the caller adds its shapes, if any, and the closing
// tag. The group itself takes shape id 1, so shapes added to it must start at 2.
QByteArray emptyTree()
{
    return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>";
}

// Opens a root element with the three prefixes used by the presentation parts. The caller closes
// it with the same name.
QByteArray rootOpen(const char *name)
{
    return QByteArray(kXmlHead) + "<p:" + name + " xmlns:a=\"" + kNsA + "\" xmlns:r=\"" + kNsR +
           "\" xmlns:p=\"" + kNsP + "\">";
}

// Position and extent are in EMU, 914400 to the inch, and `size` is in hundredths of a point, so
// 5400 means 54 points. `colour` is six hex digits without a hash sign. Each line becomes a
// paragraph of its own; the format requires at least one in a text body, so `lines` should not be
// empty.
QByteArray textBox(int id, const QString &name, int x, int y, int cx, int cy, const QStringList &lines,
                   int size, const char *colour, bool bold)
{
    QByteArray xml = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"" +
                     escaped(name) +
                     "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" +
                     QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) + "\"/><a:ext cx=\"" +
                     QByteArray::number(cx) + "\" cy=\"" + QByteArray::number(cy) +
                     "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
                     "<p:txBody><a:bodyPr wrap=\"square\"/><a:lstStyle/>";
    for (const QString &line : lines) {
        xml += "<a:p><a:r><a:rPr lang=\"zh-CN\" sz=\"" + QByteArray::number(size) + "\"" +
               (bold ? " b=\"1\"" : "") + "><a:solidFill><a:srgbClr val=\"" + colour +
               "\"/></a:solidFill></a:rPr><a:t>" + escaped(line) + "</a:t></a:r></a:p>";
    }
    return xml + "</p:txBody></p:sp>";
}

QByteArray theme()
{
    QByteArray xml = kXmlHead;
    xml +=
        "<a:theme xmlns:a=\"" + QByteArray(kNsA) +
        "\" name=\"Classroom\"><a:themeElements>"
        "<a:clrScheme name=\"Classroom\">"
        "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
        "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"00BA7C\"/></a:accent1><a:accent2><a:srgbClr val=\"F39C12\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"3498DB\"/></a:accent3><a:accent4><a:srgbClr val=\"9B59B6\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"E74C3C\"/></a:accent5><a:accent6><a:srgbClr val=\"1ABC9C\"/></a:accent6>"
        "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
        "</a:clrScheme><a:fontScheme name=\"Classroom\">"
        "<a:majorFont><a:latin typeface=\"Noto Sans\"/><a:ea typeface=\"Noto Sans CJK SC\"/><a:cs "
        "typeface=\"\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Noto Sans\"/><a:ea typeface=\"Noto Sans CJK SC\"/><a:cs "
        "typeface=\"\"/></a:minorFont>"
        "</a:fontScheme><a:fmtScheme name=\"Classroom\"><a:fillStyleLst>";
    // phClr is a placeholder for the colour of whichever shape uses the style, so a single fill
    // serves all the lists.
    const QByteArray fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    // The format demands at least three entries in each of the four style lists, so the same one
    // is repeated.
    xml += fill + fill + fill + "</a:fillStyleLst><a:lnStyleLst>";
    // 9525 EMU are three quarters of a point.
    const QByteArray line = "<a:ln w=\"9525\">" + fill + "</a:ln>";
    xml += line + line + line + "</a:lnStyleLst><a:effectStyleLst>";
    const QByteArray effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
    xml += effect + effect + effect + "</a:effectStyleLst><a:bgFillStyleLst>";
    xml += fill + fill + fill + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
    return xml;
}

} // namespace

// Goes over the slides twice: first for the content types, relationships and slide ids, which
// belong in parts near the front of the package, then for the slides themselves. Both passes
// number from 1, so the names in the lists match the parts.
bool writePresentation(const QString &path, const QList<Slide> &slides)
{
    QList<QPair<QByteArray, QByteArray>> types{
        {"/ppt/presentation.xml", "presentationml.presentation.main+xml"},
        {"/ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml"},
        {"/ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml"},
        {"/ppt/theme/theme1.xml", "theme+xml"}};
    // The order matters: the master becomes rId1, which presentation.xml names below, and the
    // theme rId2. Slides follow from rId3.
    QList<QPair<QByteArray, QByteArray>> presentationRels{{"slideMaster", "slideMasters/slideMaster1.xml"},
                                                          {"theme", "theme/theme1.xml"}};
    QByteArray slideIds;
    for (int i = 1; i <= slides.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        types.append({"/ppt/slides/slide" + n + ".xml", "presentationml.slide+xml"});
        presentationRels.append({"slide", "slides/slide" + n + ".xml"});
        // Slide ids must be at least 256 in this format, hence 255 + i, and the relationship
        // number skips the master and the theme: slide 1 gets id 256 and rId3, slide 3 gets 258
        // and rId5.
        slideIds += "<p:sldId id=\"" + QByteArray::number(255 + i) + "\" r:id=\"rId" +
                    QByteArray::number(i + 2) + "\"/>";
    }

    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"), contentTypes(types)});
    parts.append(
        {QStringLiteral("_rels/.rels"), relationships({{"officeDocument", "ppt/presentation.xml"}})});
    // Master ids start at 2147483648, and the layout listed in the master takes the next number
    // because the two kinds must not share one. The slide size of 12192000 by 6858000 EMU is 13.33
    // by 7.5 inches, or 16:9.
    parts.append({QStringLiteral("ppt/presentation.xml"),
                  rootOpen("presentation") +
                      "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                      "<p:sldIdLst>" +
                      slideIds +
                      "</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\"/>"
                      "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>"});
    parts.append({QStringLiteral("ppt/_rels/presentation.xml.rels"), relationships(presentationRels)});
    parts.append({QStringLiteral("ppt/slideMasters/slideMaster1.xml"),
                  rootOpen("sldMaster") +
                      "<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"F4FBF7\"/>"
                      "</a:solidFill><a:effectLst/></p:bgPr></p:bg>" +
                      emptyTree() +
                      "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
                      "accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
                      "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                      "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
                      "</p:sldMaster>"});
    // The layout comes first because the master's layout list refers to it as rId1.
    parts.append({QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
                  relationships({{"slideLayout", "../slideLayouts/slideLayout1.xml"},
                                 {"theme", "../theme/theme1.xml"}})});
    // The layout holds no placeholders, so each slide brings its own positioned text boxes;
    // background and colours come from the master.
    parts.append({QStringLiteral("ppt/slideLayouts/slideLayout1.xml"),
                  rootOpen("sldLayout") + "<p:cSld name=\"Blank\">" + emptyTree() +
                      "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"});
    parts.append({QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
                  relationships({{"slideMaster", "../slideMasters/slideMaster1.xml"}})});
    parts.append({QStringLiteral("ppt/theme/theme1.xml"), theme()});
    for (int i = 0; i < slides.size(); ++i) {
        const QString n = QString::number(i + 1);
        // The boxes span the slide with equal margins: 609600 + 10972800 + 609600 = 12192000. The
        // title ends at 1828800, above the text box, which runs from 2057400 to 6172200 of
        // 6858000.
        parts.append({QStringLiteral("ppt/slides/slide%1.xml").arg(n),
                      rootOpen("sld") + "<p:cSld>" + emptyTree() +
                          textBox(2, QStringLiteral("Title"), 609600, 457200, 10972800, 1371600,
                                  {slides.at(i).title}, 5400, "00865A", true) +
                          textBox(3, QStringLiteral("Text"), 609600, 2057400, 10972800, 4114800,
                                  slides.at(i).lines, 3200, "333333", false) +
                          "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>"});
        // A part's relationships are found by name: a "_rels" folder beside it and its file name
        // with ".rels" added. The slide's XML mentions no id, but this link is how it gets its
        // layout, and through that the master and theme.
        parts.append({QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(n),
                      relationships({{"slideLayout", "../slideLayouts/slideLayout1.xml"}})});
    }
    return writePackage(path, parts);
}

// The package has a single content part and no styles, so the look is written on each run of text;
// the title is just a larger bold paragraph, not a heading style.
bool writeDocument(const QString &path, const QString &title, const QStringList &paragraphs)
{
    // Sizes are in half points: 44 for the title is 22 points and 28 for the text is 14. The space
    // attribute keeps blanks at the start and end of a text, which may otherwise be dropped.
    const auto paragraph = [](const QString &text, int halfPoints, bool bold) {
        return "<w:p><w:r><w:rPr>" + QByteArray(bold ? "<w:b/>" : "") + "<w:sz w:val=\"" +
               QByteArray::number(halfPoints) + "\"/></w:rPr><w:t xml:space=\"preserve\">" + escaped(text) +
               "</w:t></w:r></w:p>";
    };
    QByteArray body = paragraph(title, 44, true);
    for (const QString &text : paragraphs)
        body += paragraph(text, 28, false);

    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"),
                  contentTypes({{"/word/document.xml", "wordprocessingml.document.main+xml"}})});
    parts.append({QStringLiteral("_rels/.rels"), relationships({{"officeDocument", "word/document.xml"}})});
    // The section properties must be the last element of the body. Lengths are in twentieths of a
    // point: 11906 by 16838 is A4, and margins of 1440 are one inch.
    parts.append(
        {QStringLiteral("word/document.xml"),
         QByteArray(kXmlHead) +
             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
             "<w:body>" +
             body +
             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
             "</w:sectPr></w:body></w:document>"});
    return writePackage(path, parts);
}

} // namespace Ooxml
