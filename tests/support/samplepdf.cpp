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

} // namespace SamplePdf
