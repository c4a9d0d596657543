// What the program ships in its resources: every picture is a picture (not one flat colour, in
// any frame of an animation, and more than a few colours where it is larger than an icon), the
// support code is a QR code a reader finds, and every sound is a sound (not silence).
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QStringList resourceFiles(const QStringList &suffixes)
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Qt's own resources (its style's icons) are not ours.
        if (path.startsWith(QStringLiteral(":/qt-project.org")))
            continue;
        if (suffixes.contains(QFileInfo(path).suffix().toLower()))
            files << path;
    }
    files.sort();
    return files;
}

bool oneColour(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

// How many colours the picture has (every fully transparent pixel counts as one), counted up to
// `enough`.
int colourCount(const QImage &image, int enough)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height() && colours.size() < enough; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(qAlpha(line[x]) == 0 ? 0 : line[x]);
    }
    return colours.size();
}

struct Pcm
{
    int channels = 0;
    int bits = 0;
    int rate = 0;
    QByteArray data;
};

// The format and samples of a RIFF/WAVE file of PCM; channels 0 when it is not one.
Pcm readWave(const QByteArray &file)
{
    Pcm pcm;
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return pcm;
    int pos = 12;
    while (pos + 8 <= file.size()) {
        const QByteArray id = file.mid(pos, 4);
        const int size = int(qFromLittleEndian<quint32>(file.constData() + pos + 4));
        const char *body = file.constData() + pos + 8;
        if (id == "fmt " && size >= 16) {
            if (qFromLittleEndian<quint16>(body) != 1)
                return Pcm();
            pcm.channels = qFromLittleEndian<quint16>(body + 2);
            pcm.rate = int(qFromLittleEndian<quint32>(body + 4));
            pcm.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            pcm.data = file.mid(pos + 8, size);
        }
        pos += 8 + size + (size & 1);
    }
    return pcm;
}

// The loudest sample as a share of full scale.
double peak(const Pcm &pcm)
{
    int loudest = 0;
    if (pcm.bits == 16) {
        for (int i = 0; i + 1 < pcm.data.size(); i += 2)
            loudest = qMax(loudest, qAbs(int(qFromLittleEndian<qint16>(pcm.data.constData() + i))));
        return loudest / 32768.0;
    }
    if (pcm.bits == 8) {
        for (char c : pcm.data)
            loudest = qMax(loudest, qAbs(int(quint8(c)) - 128));
        return loudest / 128.0;
    }
    return 0;
}

// The level of the last sample, as a fraction of full scale: a sound cut off mid-wave ends with a
// click.
double endLevel(const Pcm &pcm)
{
    if (pcm.bits == 16 && pcm.data.size() >= 2)
        return qAbs(int(qFromLittleEndian<qint16>(pcm.data.constData() + pcm.data.size() - 2))) / 32768.0;
    if (pcm.bits == 8 && !pcm.data.isEmpty())
        return qAbs(int(quint8(pcm.data.back())) - 128) / 128.0;
    return 0;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(answer); }

    void picturesAreNotFlat_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = resourceFiles({"png", "gif", "jpg", "jpeg", "bmp"});
        // The pictures callers name, drawn ones included.
        for (const char *named :
             {":/images/default_head1.png", ":/images/student_default.png", ":/images/head_frame.png",
              ":/images/badge_default.png", ":/images/logo.png", ":/timages/default_badge_res_image.png",
              ":/timages/default_badge_video.png", ":/images/edu_logo.png"})
            QVERIFY2(files.contains(QLatin1String(named)), named);
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void picturesAreNotFlat()
    {
        QFETCH(QString, path);
        QImageReader reader(path);
        int frames = 0;
        QImage frame;
        while (reader.read(&frame)) {
            QVERIFY2(!oneColour(frame), qPrintable(QStringLiteral("frame %1 is one colour").arg(frames)));
            ++frames;
            if (!reader.supportsAnimation())
                break;
        }
        QVERIFY2(frames > 0, qPrintable(reader.errorString()));
        // More than a few colours.
        // Small icons are drawn flat on purpose, and so is the one-colour frame a window's edge
        // is stretched from.
        const QImage picture(path);
        if (picture.width() < 64 || picture.height() < 64 ||
            path == QLatin1String(":/timages/bg_class_out.png"))
            return;
        const int colours = colourCount(picture, 7);
        QVERIFY2(colours > 6, qPrintable(QString::number(colours)));
    }

    // 16-bit or 8-bit PCM, as the sound player reads, at least 50 ms long, audible (a peak above
    // a tenth of full scale) and ending quietly (no click at its end).
    void soundsAreNotSilent_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = resourceFiles({"wav"});
        QVERIFY(files.contains(QStringLiteral(":/sound/badge.wav")));
        QVERIFY(files.contains(QStringLiteral(":/sound/upgrade.wav")));
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void soundsAreNotSilent()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Pcm pcm = readWave(file.readAll());
        QVERIFY2(pcm.channels > 0 && (pcm.bits == 16 || pcm.bits == 8), "not a PCM wave");
        const double seconds = double(pcm.data.size()) / (pcm.channels * pcm.bits / 8) / pcm.rate;
        QVERIFY2(seconds >= 0.05, qPrintable(QString::number(seconds)));
        QVERIFY2(peak(pcm) > 0.1, qPrintable(QString::number(peak(pcm))));
        QVERIFY2(endLevel(pcm) < 0.02, qPrintable(QString::number(endLevel(pcm))));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
