#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Reads a QR symbol back from a picture with zbarimg, as a phone's camera would read the screen.
// Raw output with the binary setting: the symbol's bytes as they are, with no guess at a
// character set, so UTF-8 read as another set shows up as a difference. Returns the bytes without
// the line end zbarimg adds; a null array when nothing was read (error says why).
inline QByteArray readQrCode(const QString &pngPath, QString *error)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        *error = QStringLiteral("zbarimg not found: scripts/setup.sh installs zbar-tools");
        return QByteArray();
    }
    QProcess process;
    process.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                            QStringLiteral("--nodbus"), pngPath});
    if (!process.waitForFinished(60000)) {
        *error = QStringLiteral("zbarimg did not finish: ") + process.errorString();
        process.kill();
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    if (process.exitCode() != 0 || out.isEmpty()) {
        *error = QStringLiteral("zbarimg exit %1: %2")
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAllStandardError()));
        return QByteArray();
    }
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

inline QByteArray readQrCode(const QImage &image, const QString &pngPath, QString *error)
{
    if (!image.save(pngPath)) {
        *error = QStringLiteral("cannot save ") + pngPath;
        return QByteArray();
    }
    return readQrCode(pngPath, error);
}
