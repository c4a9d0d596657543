// Writes the demo school's media into one folder, for the fake platform to serve with --assets:
//   courseware/<folders>/<file>   the teacher's courseware: a PDF, pictures, a web page, a
//                                 presentation and a Word document (the video and the sound are
//                                 made with ffmpeg by videos.sh beside this file)
//   board/                        the class board: its index, cards and honour roll, pictures
//   pets/<pet id>_<level>.png     every pet of the catalogue at every level, "egg.png"
//   badges/<picture>              the badges' pictures
//   photos/<sid>.jpg              photos of some students
// The pets, badges and photos are drawn from the colour emoji font (Noto Color Emoji, SIL Open
// Font License 1.1); a glyph that does not come out in colour fails the run.

#include "fakeplatform.h"
#include "ooxml.h"
#include "samplepdf.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <QTextStream>

namespace {

// Absolute path of the output folder. main sets it once before the first writer runs, and outPath
// puts it in front of each relative path.
QString gOut;
// Sticky failure mark: fail sets it and nothing clears it, so one bad picture or file decides the
// exit code of main however much succeeds afterwards.
bool gFailed = false;

// Reports a problem and returns; it does not stop the run. Callers go on, so a single run can list
// several problems, and a caller that must return a value still has to make one up, as emoji does.
void fail(const QString &what)
{
    QTextStream(stderr) << "demo-assets: " << what << Qt::endl;
    gFailed = true;
}

// Turns a path relative to the output folder into a full one and creates its parent folders on the
// way, so callers can name nested files without preparing anything. The result of mkpath is not
// looked at: a folder that cannot be made shows up when the caller's own write fails.
QString outPath(const QString &relative)
{
    const QString path = gOut + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

void save(const QImage &image, const QString &relative)
{
    // Photos as JPEG of good quality; PNG fully compressed (its "quality" is the compression).
    const int quality = relative.endsWith(QLatin1String(".jpg")) ? 90 : -1;
    // The null format lets Qt choose the encoder from the file name's suffix, so the relative path
    // must end in a suffix Qt can write, here .png or .jpg.
    if (!image.save(outPath(relative), nullptr, quality))
        fail(QStringLiteral("cannot write ") + relative);
}

void saveText(const QString &relative, const QByteArray &text)
{
    // Opened for writing only, which empties an existing file, so a second run replaces the text.
    // No text mode is set: the bytes reach the disk as given, and a short write counts as a
    // failure.
    QFile file(outPath(relative));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        fail(QStringLiteral("cannot write ") + relative);
}

QFont cjk(int pixels, bool bold = false)
{
    // The size is set in pixels, not points, so the text keeps its proportion to the fixed pixel
    // rectangles it is drawn into, whatever resolution the platform reports. Qt substitutes
    // another font if this family is not installed.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One emoji drawn into a square of `side` pixels. The colour font's glyphs are bitmaps of a fixed
// size: drawn at that size, cut to what they cover and scaled, they stay sharp enough.
QImage emoji(const QString &text, int side)
{
    // The canvas is more than twice the font's pixel size, which leaves a transparent margin
    // around the centred glyph for the search below to trim.
    QImage glyph(256, 256, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixels are read below.
        QPainter p(&glyph);
        QFont font(QStringLiteral("Noto Color Emoji"));
        font.setPixelSize(109);
        p.setFont(font);
        p.drawText(glyph.rect(), Qt::AlignCenter, text);
    }
    // Starts as a null rectangle. Uniting it with a one-pixel rectangle gives that pixel, and each
    // further pixel stretches it, so it ends as the tight bounds of the glyph.
    QRect used;
    QSet<QRgb> colours;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb pixel = glyph.pixel(x, y);
            // Almost transparent pixels are left out of both the bounds and the colour count, so a
            // faint fringe does not widen the cut.
            if (qAlpha(pixel) > 16) {
                used |= QRect(x, y, 1, 1);
                // The mask keeps the upper four bits of each channel, alpha included, so close
                // shades count once: 0xff8a3c21 and 0xff853f2e both become 0xf0803020. The limit
                // of 64 only keeps the set small; the test below needs no more than 8.
                if (colours.size() < 64)
                    colours.insert(pixel & 0xf0f0f0f0);
            }
        }
    }
    // Both an untouched canvas and one with fewer than 8 coarse colours count as a glyph that was
    // not drawn properly.
    if (used.isEmpty() || colours.size() < 8) {
        fail(QStringLiteral("the colour emoji font did not draw %1 (install fonts-noto-color-emoji)")
                 .arg(text));
        // Has the full requested size, so callers can centre and draw it as usual and the run
        // continues to the next glyph; fail has already settled the exit code.
        return QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    }
    // The longer edge becomes `side` and the other follows in proportion: bounds of 100 by 80
    // scaled to 50 give 50 by 40. Callers must therefore take the width and height from the result
    // rather than assume a square.
    return glyph.copy(used).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Fits the emoji into the shorter side of the box and centres it there, so it does not spill over
// a box that isn't square. The glyph is rendered anew on each call, and a failed one is reported
// again each time.
void drawEmoji(QPainter &p, const QString &text, const QRect &box)
{
    const QImage image = emoji(text, qMin(box.width(), box.height()));
    p.drawImage(box.center() - QPoint(image.width() / 2, image.height() / 2), image);
}

QImage desaturated(QImage image)
{
    // Leaves the premultiplied format that emoji returns. With plain ARGB the colour channels can
    // be changed without regard to alpha, and each pixel is one QRgb, as the cast below expects.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(line[x]);
            // Each channel moves halfway to the grey value, then red and green lose a quarter
            // while blue does not, which gives a cold tint. For (200, 100, 40) the grey is 125 and
            // the result (121, 84, 82). Alpha stays, so the outline of the glyph is unchanged.
            line[x] = qRgba((g + qRed(line[x])) / 2 * 3 / 4, (g + qGreen(line[x])) / 2 * 3 / 4,
                            (g + qBlue(line[x])) / 2, qAlpha(line[x]));
        }
    }
    return image;
}

// ---- Courseware --------------------------------------------------------------------------------

void timetablePicture(const QString &relative)
{
    const QStringList days{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                           QStringLiteral("星期四"), QStringLiteral("星期五")};
    const QStringList subjects{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                               QStringLiteral("科学"), QStringLiteral("美术"), QStringLiteral("音乐"),
                               QStringLiteral("体育")};
    // Runs parallel to `subjects`: the same index picks the name and its colour, so a new subject
    // needs a colour at the same place.
    const QList<QColor> colours{QColor(255, 224, 178), QColor(187, 222, 251), QColor(200, 230, 201),
                                QColor(225, 190, 231), QColor(255, 205, 210), QColor(178, 235, 242),
                                QColor(240, 244, 195)};
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(cjk(64, true));
    p.setPen(QColor(0, 134, 90));
    p.drawText(QRect(0, 20, 1600, 110), Qt::AlignCenter, QStringLiteral("三年级一班 课程表"));
    // Origin and cell size of the grid. Five columns end at 160 + 5 * 280 = 1560 of 1600 pixels,
    // and seven rows, starting 60 below `top`, end at 220 + 7 * 110 = 990 of 1000. Another day or
    // lesson needs a larger image or smaller cells.
    const int left = 160, top = 160, w = 280, h = 110;
    p.setFont(cjk(36, true));
    for (int d = 0; d < days.size(); ++d)
        p.drawText(QRect(left + d * w, top - 10, w, 60), Qt::AlignCenter, days.at(d));
    for (int lesson = 0; lesson < 7; ++lesson) {
        const int y = top + 60 + lesson * h;
        // Pen and font are set again for each row because the cells of the row before leave their
        // own behind.
        p.setPen(QColor(90, 90, 90));
        p.setFont(cjk(32));
        p.drawText(QRect(20, y, left - 30, h), Qt::AlignCenter, QStringLiteral("第%1节").arg(lesson + 1));
        for (int d = 0; d < days.size(); ++d) {
            // Spreads the seven subjects without a table. Lesson 0 gets 0, 2, 4, 6, 1 and lesson 1
            // gets 3, 5, 0, 2, 4. As neither 2 nor 3 shares a factor with 7, no subject comes
            // twice in a row of the table, and each day has all seven once.
            const int s = (lesson * 3 + d * 2) % subjects.size();
            const QRect cell(left + d * w + 6, y + 6, w - 12, h - 12);
            // The box is filled without an outline; the pen has to come back before the text,
            // which would otherwise not be drawn.
            p.setPen(Qt::NoPen);
            p.setBrush(colours.at(s));
            p.drawRoundedRect(cell, 18, 18);
            p.setPen(QColor(50, 50, 50));
            p.setFont(cjk(38, true));
            p.drawText(cell, Qt::AlignCenter, subjects.at(s));
        }
    }
    save(image, relative);
}

// A school yard: sky, sun, hills, the school with its flag and trees.
QImage schoolScene(int width, int height, const QColor &skyTop)
{
    // Everything below is placed as a fraction of width and height, so the same scene serves the
    // courseware picture at 1600 by 1000 and the board's at 1920 by 1080.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, skyTop);
    sky.setColorAt(0.7, QColor(200, 235, 255));
    sky.setColorAt(1, QColor(230, 248, 255));
    p.fillRect(image.rect(), sky);
    // The gradient's radius equals that of the circle drawn with it, and its last stop is
    // transparent, so the sun fades into the sky instead of ending in a hard edge.
    QRadialGradient sun(width * 0.82, height * 0.18, height * 0.12);
    sun.setColorAt(0, QColor(255, 240, 120));
    sun.setColorAt(0.7, QColor(255, 200, 60));
    sun.setColorAt(1, QColor(255, 200, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(width * 0.82, height * 0.18), height * 0.12, height * 0.12);
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        hill.moveTo(0, height);
        // Each hill runs from the bottom left corner along a curve to the right edge and down to
        // the bottom right corner; filling closes the path along the bottom. Later hills end
        // lower, at 0.55, 0.65 and 0.75 of the height, and are lighter, so they lie in front of
        // the earlier ones.
        hill.cubicTo(width * (0.2 + i * 0.1), height * (0.45 + i * 0.08), width * (0.6 - i * 0.1),
                     height * (0.8 - i * 0.05), width, height * (0.55 + i * 0.1));
        hill.lineTo(width, height);
        p.setBrush(QColor(90 + i * 30, 170 + i * 20, 90 + i * 10));
        p.drawPath(hill);
    }
    // Painted after the hills so that the school and plants stand in front of them. The fractions
    // are cut to whole pixels when they become a QRect.
    drawEmoji(p, QStringLiteral("🏫"), QRect(width * 0.36, height * 0.28, width * 0.28, height * 0.45));
    drawEmoji(p, QStringLiteral("🌳"), QRect(width * 0.12, height * 0.42, width * 0.16, height * 0.3));
    drawEmoji(p, QStringLiteral("🌲"), QRect(width * 0.7, height * 0.45, width * 0.14, height * 0.28));
    drawEmoji(p, QStringLiteral("🌷"), QRect(width * 0.3, height * 0.72, width * 0.06, height * 0.1));
    drawEmoji(p, QStringLiteral("🌻"), QRect(width * 0.6, height * 0.74, width * 0.06, height * 0.1));
    drawEmoji(p, QStringLiteral("☁️"), QRect(width * 0.1, height * 0.08, width * 0.14, height * 0.14));
    drawEmoji(p, QStringLiteral("☁️"), QRect(width * 0.45, height * 0.04, width * 0.1, height * 0.1));
    return image;
}

// The page carries its style and its drawing inline, so it needs no second file beside it. The raw
// string ends at the first closing bracket followed by a double quote, so the page text must not
// contain that pair.
QByteArray webPage()
{
    return QByteArrayLiteral(R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>静夜思</title>
<style>
body { font-family: "Noto Sans CJK SC", sans-serif; background: #f4fbf7; color: #333; margin: 0; }
header { background: #00ba7c; color: white; padding: 24px 48px; font-size: 40px; }
main { display: flex; gap: 48px; padding: 48px; align-items: center; }
.poem { font-size: 44px; line-height: 1.9; letter-spacing: 6px; }
.poem .author { font-size: 28px; color: #888; }
ol { font-size: 26px; line-height: 1.8; }
</style>
</head>
<body>
<header>语文 · 古诗欣赏</header>
<main>
<svg width="360" height="360" viewBox="0 0 360 360">
  <rect width="360" height="360" rx="32" fill="#1b2a4a"/>
  <circle cx="250" cy="110" r="60" fill="#fff6c8"/>
  <circle cx="275" cy="95" r="55" fill="#1b2a4a"/>
  <g fill="#ffffff"><circle cx="60" cy="60" r="3"/><circle cx="120" cy="150" r="2"/><circle cx="90" cy="230" r="2"/>
  <circle cx="190" cy="40" r="2"/><circle cx="310" cy="220" r="3"/></g>
  <rect x="40" y="270" width="280" height="60" fill="#3a5a40"/>
  <rect x="150" y="200" width="90" height="70" fill="#d9b26f"/><polygon points="140,200 195,160 250,200" fill="#a0522d"/>
  <rect x="180" y="225" width="28" height="28" fill="#fff6c8"/>
</svg>
<div>
<div class="poem">静夜思<br><span class="author">唐 · 李白</span><br>床前明月光，<br>疑是地上霜。<br>举头望明月，<br>低头思故乡。</div>
<ol><li>诗人看到了什么？</li><li>“举头”和“低头”各是什么动作？</li><li>读一读，背一背。</li></ol>
</div>
</main>
</body>
</html>
)");
}

// Each item stands alone: a failure is reported and the next is still made. The PDF, presentation
// and Word writers open their files themselves and answer with a bool, so they get the full path
// from outPath, while save and saveText take the relative one.
void courseware()
{
    if (!SamplePdf::write(outPath(QStringLiteral("courseware/数学/加法 练习.pdf")), 4))
        fail(QStringLiteral("cannot write the PDF"));
    timetablePicture(QStringLiteral("courseware/课表.png"));
    save(schoolScene(1600, 1000, QColor(110, 180, 245)), QStringLiteral("courseware/美术/校园.jpg"));
    saveText(QStringLiteral("courseware/语文/静夜思.html"), webPage());
    // Each inner pair is one slide: its title, then the lines of its text box.
    if (!Ooxml::writePresentation(
            outPath(QStringLiteral("courseware/语文/第一单元/春.pptx")),
            {{QStringLiteral("春"), {QStringLiteral("朱自清"), QStringLiteral("第一单元 · 第一课")}},
             {QStringLiteral("春天来了"),
              {QStringLiteral("盼望着，盼望着，东风来了，春天的脚步近了。"),
               QStringLiteral("一切都像刚睡醒的样子，欣欣然张开了眼。")}},
             {QStringLiteral("想一想"),
              {QStringLiteral("1. 作者写了春天的哪些景物？"),
               QStringLiteral("2. 你最喜欢哪一段？为什么？")}}}))
        fail(QStringLiteral("cannot write the presentation"));
    if (!Ooxml::writeDocument(outPath(QStringLiteral("courseware/语文/第二单元/夏.docx")),
                              QStringLiteral("夏天的故事"),
                              {QStringLiteral("夏天到了，池塘里的荷花开了。"),
                               QStringLiteral("小青蛙坐在荷叶上，呱呱地唱着歌。"),
                               QStringLiteral("练习：用“……的……”写一句话。")}))
        fail(QStringLiteral("cannot write the Word document"));
}

// ---- Class board -------------------------------------------------------------------------------

QImage honourPicture(const QColor &colour, const QString &emojiText, const QString &who)
{
    QImage image(340, 380, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, image.height());
    back.setColorAt(0, colour.lighter(170));
    back.setColorAt(1, colour.lighter(120));
    p.fillRect(image.rect(), back);
    drawEmoji(p, emojiText, QRect(60, 30, 220, 220));
    p.setPen(Qt::white);
    p.setFont(cjk(44, true));
    // The name's band starts at 270, below the emoji's box, which ends at 250, so a change to one
    // has to leave room for the other.
    p.drawText(QRect(0, 270, 340, 90), Qt::AlignCenter, who);
    return image;
}

// Adds two balloons to the finished scene. Their boxes are fixed pixels, unlike the scene's
// fractions, so they have to be moved by hand if the size changes.
QImage welcomePicture()
{
    QImage image = schoolScene(1920, 1080, QColor(70, 150, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawEmoji(p, QStringLiteral("🎈"), QRect(120, 120, 160, 220));
    drawEmoji(p, QStringLiteral("🎈"), QRect(1560, 320, 140, 200));
    return image;
}

QImage readingPicture()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 1920, 1080);
    back.setColorAt(0, QColor(255, 236, 179));
    back.setColorAt(1, QColor(255, 183, 77));
    p.fillRect(image.rect(), back);
    drawEmoji(p, QStringLiteral("📚"), QRect(260, 160, 520, 520));
    drawEmoji(p, QStringLiteral("📖"), QRect(1060, 200, 420, 420));
    drawEmoji(p, QStringLiteral("✏️"), QRect(1500, 120, 200, 200));
    p.setPen(QColor(150, 70, 0));
    p.setFont(cjk(120, true));
    // The title's band overlaps the top of the books' box, which begins at 160, but the text does
    // not meet it: three characters of 120 pixels take about 360, from 780 to 1140, and that box
    // ends at 780.
    p.drawText(QRect(0, 40, 1920, 150), Qt::AlignCenter, QStringLiteral("读书月"));
    return image;
}

// Writes the pictures first and then the XML files that name them. The text "{board}" goes into
// the files as it stands; nothing here replaces it. File names occur both in the save calls and in
// the XML, so a renamed picture must be changed in both.
void board()
{
    save(welcomePicture(), QStringLiteral("board/p1.jpg"));
    save(readingPicture(), QStringLiteral("board/p2.png"));
    // The texts are UTF-8 bytes. They are decoded for painting but appended to the XML unchanged,
    // which fits the encoding declared in its first line.
    struct Honour
    {
        const char *file;
        QColor colour;
        const char *emoji;
        const char *caption;
        // Who earned it, written on the picture; the board shows the caption below it.
        const char *who;
    };
    const Honour honours[] = {{"r1.png", QColor(211, 47, 47), "🚩", "卫生红旗", "三(1)班"},
                              {"r2.png", QColor(198, 40, 40), "🚩", "纪律红旗", "三(2)班"},
                              {"r3.png", QColor(245, 124, 0), "🏆", "读书之星", "刘佳怡"},
                              {"r4.png", QColor(0, 150, 136), "🏅", "运动之星", "黄可馨"},
                              {"r5.png", QColor(63, 81, 181), "🎖️", "礼仪之星", "周欣怡"}};
    // The XML is joined by hand without escaping, so captions and file names must not contain
    // quotes, ampersands or angle brackets.
    QByteArray roll = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<redflags>\n";
    int id = 1;
    for (const Honour &h : honours) {
        save(honourPicture(h.colour, QString::fromUtf8(h.emoji), QString::fromUtf8(h.who)),
             QStringLiteral("board/") + QLatin1String(h.file));
        // Ids count from 1 in the order of the array: the first entry gets id 1, type 卫生红旗 and url
        // {board}r1.png.
        roll += "  <redflag id=\"" + QByteArray::number(id++) + "\" type=\"" + QByteArray(h.caption) +
                "\" url=\"{board}" + h.file + "\"/>\n";
    }
    saveText(QStringLiteral("board/redflag.xml"), roll + "</redflags>\n");
    // An index of the two card files written below; its urls must match their names.
    saveText(QStringLiteral("board/teacher.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<teachers>\n"
             "  <teacher version=\"1\" url=\"{board}t1.xml\"/>\n"
             "  <teacher version=\"1\" url=\"{board}t2.xml\"/>\n</teachers>\n");
    // A period from the start of 2000 to the end of 2099, so the cards do not depend on the day of
    // the demo. The leading space lets it be joined directly after another attribute.
    const QByteArray always = " startTime=\"20000101000000\" endTime=\"20991231235959\"";
    // Two cards of one teacher: type 1 points to a picture and has a duration of 8, type 2 points
    // to a video and has a duration of 0. p1.jpg is the welcome picture saved above, whereas
    // v1.mp4 is not made by this program.
    saveText(
        QStringLiteral("board/t1.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cards>\n"
        "  <teacher name=\"王丽\" lesson=\"数学\" title=\"班主任\" photo=\"{board}p1.jpg\" duration=\"8\""
        " type=\"1\"" +
            always +
            " priority=\"1\">欢迎来到三年级一班！下节课是数学，请准备好练习本。</teacher>\n"
            "  <teacher name=\"王丽\" lesson=\"数学\" title=\"班主任\" photo=\"{board}v1.mp4\" duration=\"0\""
            " type=\"2\"" +
            always + " priority=\"2\">运动会精彩瞬间</teacher>\n</cards>\n");
    saveText(QStringLiteral("board/t2.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cards>\n"
             "  <teacher name=\"赵强\" lesson=\"语文\" title=\"老师\" photo=\"{board}p2.png\" duration=\"6\""
             " type=\"1\"" +
                 always + " priority=\"1\">读书月：每天读书二十分钟</teacher>\n</cards>\n");
}

// ---- Pets, badges, photos ----------------------------------------------------------------------

struct PetLook
{
    QStringList stages; // the glyph of levels 1..4
    // Base of the round background; petPicture uses grey instead when the pet is ill.
    QColor colour;
    // Small emoji in the top left corner, drawn for healthy and ill pets alike.
    QString accent;
};

// Type 2 is decided first, whatever the id; the others are split by whether the id is even, so 4
// gets the water look and 5 the fire look. Each look must list four stages, because petPicture
// indexes up to the fourth. Where a glyph repeats, size and stars still tell the levels apart.
PetLook petLook(int type, int id)
{
    if (type == 2)
        return {{QStringLiteral("🐱"), QStringLiteral("🐱"), QStringLiteral("🐈"), QStringLiteral("🐈")},
                QColor(255, 183, 77),
                QStringLiteral("🧶")};
    if (id % 2 == 0)
        return {{QStringLiteral("🐢"), QStringLiteral("🐊"), QStringLiteral("🐲"), QStringLiteral("🐉")},
                QColor(79, 195, 247),
                QStringLiteral("💧")};
    return {{QStringLiteral("🦎"), QStringLiteral("🐊"), QStringLiteral("🐲"), QStringLiteral("🐉")},
            QColor(239, 83, 80),
            QStringLiteral("🔥")};
}

// A pet grows with its level: a bigger picture, more stars; an ill pet is grey with a thermometer.
QImage petPicture(const PetLook &look, int level)
{
    // Any negative level means ill and borrows the second stage's glyph. Other levels are forced
    // into 1 to 4, so 0 is drawn as 1 and 9 as 4, which keeps the index into `stages` valid.
    const bool ill = level < 0;
    const int stage = ill ? 2 : qBound(1, level, 4);
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient back(128, 128, 128);
    const QColor base = ill ? QColor(176, 190, 197) : look.colour;
    back.setColorAt(0, base.lighter(180));
    back.setColorAt(1, base.lighter(115));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawEllipse(QRectF(4, 4, 248, 248));
    // Gives 135, 160, 185 and 210 pixels for stages 1 to 4. The pet is centred at height 118
    // instead of 128 to leave space for the stars; the largest can still reach down to 223, so the
    // stars at 212 are painted after it.
    const int side = 110 + stage * 25;
    QImage pet = emoji(look.stages.at(stage - 1), side);
    if (ill)
        pet = desaturated(pet);
    p.drawImage(QPoint(128 - pet.width() / 2, 118 - pet.height() / 2), pet);
    drawEmoji(p, look.accent, QRect(18, 22, 52, 52));
    if (ill) {
        drawEmoji(p, QStringLiteral("🌡️"), QRect(176, 24, 60, 60));
    } else {
        // Centres the row under the pet: each star takes 34 pixels, so a row begins 17 per star
        // left of the middle. Three stars start at 77, 111 and 145.
        for (int s = 0; s < stage; ++s)
            drawEmoji(p, QStringLiteral("⭐"), QRect(128 - stage * 17 + s * 34, 212, 32, 32));
    }
    return image;
}

// Draws the egg under its fixed name, then one picture for each pet and level listed in
// petlist.json, so new entries there need no change here unless they want a look of their own.
void pets()
{
    QImage egg(256, 256, QImage::Format_ARGB32_Premultiplied);
    egg.fill(Qt::transparent);
    {
        // The block ends the painter before the egg is saved.
        QPainter p(&egg);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient back(128, 128, 128);
        back.setColorAt(0, QColor(255, 249, 196));
        back.setColorAt(1, QColor(255, 224, 130));
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawEllipse(QRectF(4, 4, 248, 248));
        drawEmoji(p, QStringLiteral("🥚"), QRect(48, 40, 160, 170));
    }
    save(egg, QStringLiteral("pets/egg.png"));
    // The JSON getters return empty values instead of failing: without a "datas" array the loop
    // runs zero times and only the egg is written.
    const QJsonArray catalogue =
        FakePlatform::fixtureObject(QStringLiteral("petlist.json")).value(QLatin1String("datas")).toArray();
    for (const QJsonValue &value : catalogue) {
        const QJsonObject pet = value.toObject();
        const int id = pet.value(QLatin1String("id")).toInt();
        const PetLook look = petLook(pet.value(QLatin1String("type")).toInt(), id);
        for (const QJsonValue &levelUrl : pet.value(QLatin1String("levelUrls")).toArray()) {
            // The level is expected as a JSON string; a number would come out as empty text. The
            // text itself goes into the file name and its number into the drawing, so pet 7 at
            // "-1" becomes pets/7_-1.png with the ill look.
            const QString level = levelUrl.toObject().value(QLatin1String("level")).toString();
            save(petPicture(look, level.toInt()), QStringLiteral("pets/%1_%2.png").arg(id).arg(level));
        }
    }
}

void badges()
{
    struct Badge
    {
        const char *file;
        QColor colour;
        const char *emoji;
    };
    const Badge list[] = {{"praise_listen.png", QColor(67, 160, 71), "👂"},
                          {"praise_speak.png", QColor(30, 136, 229), "🙋"},
                          {"praise_help.png", QColor(251, 140, 0), "🤝"},
                          {"improve_homework.png", QColor(142, 36, 170), "📝"},
                          {"improve_talk.png", QColor(229, 57, 53), "🤫"}};
    for (const Badge &b : list) {
        QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient medal(80, 70, 80);
        medal.setColorAt(0, b.colour.lighter(150));
        medal.setColorAt(1, b.colour);
        // The ring is 8 pixels wide and centred on the outline, so the circle from 8 to 152
        // reaches from 4 to 156 and stays inside the 160 pixel image.
        p.setPen(QPen(QColor(255, 213, 79), 8));
        p.setBrush(medal);
        p.drawEllipse(QRectF(8, 8, 144, 144));
        drawEmoji(p, QString::fromUtf8(b.emoji), QRect(36, 36, 88, 88));
        // Painting ends by hand here because the painter itself lives until the end of the loop
        // body, after the save.
        p.end();
        save(image, QStringLiteral("badges/") + QLatin1String(b.file));
    }
}

void photos()
{
    // The last three are a face followed by a skin tone modifier: two code points that the font
    // draws as one glyph.
    const QStringList faces{QStringLiteral("👧"),        QStringLiteral("👦"),
                            QStringLiteral("🧒"),     QStringLiteral("👧🏻"),
                            QStringLiteral("👦🏻"), QStringLiteral("🧒🏻")};
    // The first twelve students of class 101 and the first six of the class of 200.
    QList<int> sids;
    for (int i = 1; i <= 12; ++i)
        sids << 101000 + i;
    for (int i = 1; i <= 6; ++i)
        sids << 104000 + i;
    // The index runs on across both classes, so the first student of the second group, 104001, has
    // n = 12 and gets face 0 again.
    for (int n = 0; n < sids.size(); ++n) {
        QImage image(240, 240, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The hue moves on by 47 degrees for each photo and wraps at 360: n = 8 gives 376, so 16.
        // As 47 and 360 share no factor, backgrounds stay different although the faces repeat
        // after six.
        p.fillRect(image.rect(), QColor::fromHsv((n * 47) % 360, 70, 245));
        drawEmoji(p, faces.at(n % faces.size()), QRect(30, 30, 180, 180));
        p.end();
        save(image, QStringLiteral("photos/%1.jpg").arg(sids.at(n)));
    }
}

} // namespace

// Returns 0 when everything was written, 1 when fail was called at least once and 2 for a wrong
// command line.
int main(int argc, char **argv)
{
    // Nothing is shown: the pictures are painted off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and painting need the application object, and its constructor picks the platform, so
    // the variable has to be set before this line. A value the user has set is kept.
    QGuiApplication app(argc, argv);
    // Taken from the application rather than argv, after Qt has removed the options it handles
    // itself, so those do not count as the folder.
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: demo-assets <folder>" << Qt::endl;
        return 2;
    }
    // Must come before the five writers, which all build their paths from it. They share nothing
    // else but the failure mark and each fills its own subfolder, so their order is free.
    gOut = QDir(args.at(1)).absolutePath();
    courseware();
    board();
    pets();
    badges();
    photos();
    return gFailed ? 1 : 0;
}
