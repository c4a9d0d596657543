// qrpicture <text file> <output.png> <side>: the text's first line as a QR code (level M, one
// module of quiet zone per four, as readers want), black on white, scaled to a square picture of
// `side` pixels with whole pixels per module. The build draws the settings' support code with it.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <qrencode.h>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qrpicture <text file> <output.png> <side>\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qrpicture: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray text = input.readLine().trimmed();
    const int side = QByteArray(argv[3]).toInt();
    if (text.isEmpty() || side <= 0) {
        std::fprintf(stderr, "qrpicture: no text, or no size\n");
        return 1;
    }
    QRcode *code = QRcode_encodeData(text.size(), reinterpret_cast<const unsigned char *>(text.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code) {
        std::fprintf(stderr, "qrpicture: the text does not fit a QR code\n");
        return 1;
    }
    const int quiet = 4;
    const int modules = code->width + 2 * quiet;
    QImage picture(modules, modules, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                picture.setPixel(x + quiet, y + quiet, qRgb(0, 0, 0));
        }
    }
    QRcode_free(code);
    // Whole pixels per module, centred on a white square of the asked size.
    const int scale = std::max(1, side / modules);
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    const int drawn = modules * scale;
    painter.drawImage(QRect((side - drawn) / 2, (side - drawn) / 2, drawn, drawn), picture);
    painter.end();
    if (!out.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "qrpicture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
