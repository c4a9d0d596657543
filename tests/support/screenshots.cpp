#include "screenshots.h"

#include "foundation/scale.h"
#include "foundation/settings.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>

namespace Screenshots {

QString artefactPath(const QString &name)
{
    const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir +
           QStringLiteral("/%1_%2.png").arg(name).arg(QGuiApplication::primaryScreen()->geometry().width());
}

bool showSettled(QWidget *window, int settleMs)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QTest::qWait(settleMs);
    return true;
}

QImage shootRect(const QRect &area, const QString &name, int settleMs)
{
    if (settleMs > 0)
        QTest::qWait(settleMs);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    const QString path = artefactPath(name);
    if (shot.save(path))
        qInfo().noquote() << "screenshot:" << path;
    return shot;
}

QImage shootFrame(const QWidget *window, const QString &name, int settleMs)
{
    if (settleMs > 0)
        QTest::qWait(settleMs);
    // The frame is read after the wait: the window manager may still be placing the window.
    return shootRect(window->frameGeometry(), name, 0);
}

QImage shootFromOrigin(const QWidget *window, const QString &name, int settleMs)
{
    if (settleMs > 0)
        QTest::qWait(settleMs);
    return shootRect(QRect(QPoint(0, 0), window->size()), name, 0);
}

QImage shootScreen(const QString &name, int settleMs)
{
    if (settleMs > 0)
        QTest::qWait(settleMs);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString path = artefactPath(name);
    if (shot.save(path))
        qInfo().noquote() << "screenshot:" << path;
    return shot;
}

void addWindowSizeRows()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

bool placeAsMaximised(QWidget *window, const QSize &size)
{
    window->setGeometry(QRect(QPoint(0, 0), size));
    return QTest::qWaitForWindowExposed(window);
}

QImage grabTopLeft(const QSize &size)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, size.width(), size.height()).toImage();
}

QString sizedArtefactPath(const QString &name, const QSize &size)
{
    const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height());
}

void styleLabelsAndButtons()
{
    qApp->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-family: Microsoft Yahei; }"
                                       "QPushButton { font-size: %1px; font-family: Microsoft Yahei;}")
                            .arg(scaledFontPixelSize(16)));
}

void writeScreenSize(const QString &settingsFile)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("screen/width"), screen.width());
    settings.setValue(QStringLiteral("screen/height"), screen.height());
    settings.sync();
}

void styleLabels()
{
    qApp->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-family: Microsoft Yahei; }")
                            .arg(scaledFontPixelSize(16)));
}

void useRunScreen(const QString &settingsFile)
{
    writeScreenSize(settingsFile);
    Settings::instance()->reloadScreenSize();
    initScaleRates();
    styleLabels();
}

QWidget *newDesktop()
{
    auto *w = new QWidget;
    w->setStyleSheet(QStringLiteral("background-color: rgb(70, 110, 160);"));
    w->setGeometry(QGuiApplication::primaryScreen()->geometry());
    w->show();
    return w;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    return hasColour(image, colour, image.rect());
}

bool hasColour(const QImage &image, const QColor &colour, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

bool labelTextFits(const QLabel *label)
{
    const QRect needed = label->fontMetrics().boundingRect(label->text());
    return needed.width() <= label->width() && needed.height() <= label->height();
}

bool inkFits(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    const QRect needed = widget->fontMetrics().tightBoundingRect(text);
    return needed.width() <= widget->width() && needed.height() <= widget->height();
}

} // namespace Screenshots
