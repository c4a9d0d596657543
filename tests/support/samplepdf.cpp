#include "samplepdf.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>

namespace SamplePdf {

bool write(const QString &path, int pages, QString *error)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("样例文档"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    const QRect page = painter.viewport();
    const int margin = page.width() / 10;
    QFont big(QStringLiteral("Noto Sans CJK SC"));
    big.setPixelSize(page.height() / 12);
    QFont body(QStringLiteral("Noto Sans CJK SC"));
    body.setPixelSize(page.height() / 60);
    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            writer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(big);
        painter.drawText(QRect(margin, margin, page.width() - 2 * margin, page.height() / 8), Qt::AlignCenter,
                         QStringLiteral("第 %1 页  Page %1").arg(n));
        painter.fillRect(
            QRect(margin, margin + page.height() / 7, page.width() - 2 * margin, page.height() / 6),
            bandColour(n));
        painter.setFont(body);
        int y = margin + page.height() / 7 + page.height() / 6 + page.height() / 30;
        for (int line = 1; y < page.height() - margin; ++line, y += page.height() / 40) {
            painter.drawText(margin, y,
                             QStringLiteral("%1.%2  课堂练习：请阅读本段文字并回答问题。Read and answer.")
                                 .arg(n)
                                 .arg(line));
        }
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("cannot finish ") + path;
        return false;
    }
    return QFile::exists(path);
}

QColor bandColour(int page)
{
    return QColor::fromHsv((page * 137) % 360, 220, 220);
}

int pageShownIn(const QImage &image, int pages)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVector<int> counts(pages + 1, 0);
    QVector<QRgb> colours(pages + 1);
    for (int n = 1; n <= pages; ++n)
        colours[n] = bandColour(n).rgb();
    // Every fourth pixel each way is plenty for bands that fill a sixth of a page.
    for (int y = 0; y < rgb.height(); y += 4) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 4) {
            for (int n = 1; n <= pages; ++n) {
                if (std::abs(qRed(row[x]) - qRed(colours[n])) <= 8 &&
                    std::abs(qGreen(row[x]) - qGreen(colours[n])) <= 8 &&
                    std::abs(qBlue(row[x]) - qBlue(colours[n])) <= 8) {
                    ++counts[n];
                    break;
                }
            }
        }
    }
    int best = 0;
    for (int n = 1; n <= pages; ++n) {
        if (counts[n] > counts[best] && counts[n] >= 20)
            best = n;
    }
    return best;
}

bool writeSlowPage(const QString &path)
{
    QByteArray junk;
    for (int i = 0; i < 300; ++i)
        junk += char((i * 151 + 17) & 0xff);
    const QByteArray content = "q 595 0 0 842 0 0 cm /Im1 Do Q";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 60000 /Height 60000 /BitsPerComponent 1 /ColorSpace "
        "/DeviceGray /Filter /JBIG2Decode /Length " +
            QByteArray::number(junk.size()) + " >>\nstream\n" + junk + "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

} // namespace SamplePdf
