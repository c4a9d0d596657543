// answer_pdfpages: opens one PDF document and renders its pages on request, in a process of its
// own, so that a page that takes the renderer a minute (a huge picture of junk, which it cannot
// stop before its next drawing operator) holds nothing of the program: the page view kills it
// past its time, or when it goes, and starts another for the next page.
//
//   answer_pdfpages <document>
//
// Standard output, first: "open <pages> <locked 0|1>\n", or "fail\n". Then one answer for each
// request read from standard input:
//   "size <index>\n"                   -> "size <index> <width> <height>\n" (points; 0 0 if none)
//   "render <serial> <index> <w> <h>\n" -> "image <serial> <index> <w> <h> <bytes>\n" and the
//                                         picture's bytes (ARGB32 premultiplied, w * 4 a row),
//                                         or "noimage <serial> <index>\n"
// It ends at the end of its input, and when the program that started it ends.

#include "common/linereader.h"

#include <QCoreApplication>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <poppler-qt5.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A request is a few words; a longer line is no request of the page view's.
constexpr int kMaxRequest = 256;

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The next request's words; false at the end of the input.
bool nextRequest(QByteArray &pending, QList<QByteArray> *words)
{
    QByteArray line;
    while (!LineWords::takeLine(pending, &line)) {
        if (pending.size() > kMaxRequest)
            pending.clear();
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        pending.append(buffer, int(got));
    }
    *words = LineWords::split(line);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Ends with the program that started it, whatever it is doing then.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        say(LineWords::line("fail"));
        return 2;
    }
    const std::unique_ptr<Poppler::Document> document(
        Poppler::Document::load(QString::fromLocal8Bit(argv[1])));
    if (!document) {
        say(LineWords::line("fail"));
        return 1;
    }
    if (document->isLocked()) {
        say(LineWords::line("open", {"0", "1"}));
        return 0;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::TextHinting);
    say(LineWords::line("open", {QByteArray::number(qMax(0, document->numPages())), "0"}));

    QByteArray pending;
    QList<QByteArray> words;
    while (nextRequest(pending, &words)) {
        const QByteArray verb = words.value(0);
        if (verb == "size" && words.size() == 2) {
            const int index = words.at(1).toInt();
            const std::unique_ptr<Poppler::Page> page(document->page(index));
            QSizeF points = page ? page->pageSizeF() : QSizeF(0, 0);
            // No page there, or one whose size is no size: "0 0", as the protocol says.
            if (!(points.width() > 0 && points.height() > 0))
                points = QSizeF(0, 0);
            say(LineWords::line("size", {QByteArray::number(index), QByteArray::number(points.width()),
                                         QByteArray::number(points.height())}));
        } else if (verb == "render" && words.size() == 5) {
            const int serial = words.at(1).toInt();
            const int index = words.at(2).toInt();
            const int width = words.at(3).toInt();
            const int height = words.at(4).toInt();
            const std::unique_ptr<Poppler::Page> page(document->page(index));
            const QSizeF points = page ? page->pageSizeF() : QSizeF();
            QImage image;
            if (!points.isEmpty() && width > 0 && height > 0 && qint64(width) * height <= 100'000'000)
                image = page->renderToImage(72.0 * width / points.width(), 72.0 * height / points.height());
            if (!image.isNull())
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (image.isNull()) {
                say(LineWords::line("noimage", {QByteArray::number(serial), QByteArray::number(index)}));
                continue;
            }
            const qint64 rowBytes = qint64(image.width()) * 4;
            say(LineWords::line("image",
                                {QByteArray::number(serial), QByteArray::number(index),
                                 QByteArray::number(image.width()), QByteArray::number(image.height()),
                                 QByteArray::number(rowBytes * image.height())}));
            for (int y = 0; y < image.height(); ++y)
                std::fwrite(image.constScanLine(y), 1, size_t(rowBytes), stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}
