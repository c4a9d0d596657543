#include "screenshots.h"

#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "testenv.h"
#include "testwaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QWidget>
#include <QtMath>
#include <climits>

namespace Screenshots {

QString artefactPath(const QString &name)
{
    const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    // The screen's logical size, and its scale where it has one: one file per screen a test runs on.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen->geometry().size();
    QString file = QStringLiteral("/%1_%2x%3").arg(name).arg(size.width()).arg(size.height());
    if (screen->devicePixelRatio() != 1.0)
        file += QStringLiteral("@%1").arg(screen->devicePixelRatio());
    return dir + file + QStringLiteral(".png");
}

bool showSettled(QWidget *window, int settleMs)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window, kWindowWaitMs))
        return false;
    QTest::qWait(settleMs);
    return true;
}

QImage shootRect(const QRect &area, const QString &name, int settleMs)
{
    if (settleMs > 0)
        QTest::qWait(settleMs);
    checkShownWindowsText();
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
    checkShownWindowsText();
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
    return QTest::qWaitForWindowExposed(window, kWindowWaitMs);
}

QImage grabTopLeft(const QSize &size)
{
    checkShownWindowsText();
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
    // As in the program: every window shown keeps within the screen.
    ScreenPlacement::instance()->install();
    styleLabels();
}

QWidget *newDesktop()
{
    // At the bottom, as a desktop is: the program's windows, ambient ones included, stand over it.
    auto *w = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnBottomHint);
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

namespace {

QString describe(const QWidget *widget, const QString &text)
{
    QStringList path;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
        if (w->isWindow())
            break;
    }
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    return QStringLiteral("%1 \"%2\" (%3x%4)")
        .arg(path.join(QLatin1Char('/')), shown)
        .arg(widget->width())
        .arg(widget->height());
}

// Text laid out in lines as a label or button draws it: the lines' texts, their baselines from the
// top of the block and the block's height. A line is as tall as the tallest font in it (the
// Chinese fallback font's line is taller than the Latin font's the metrics report).
struct LaidText
{
    QStringList lines;
    QVector<qreal> baselines;
    qreal height = 0;
};

// The lines the text breaks into at `width` (word wrap) or at its own line breaks.
LaidText layoutLines(const QFont &font, const QString &text, int width, bool wrap)
{
    LaidText laid;
    const int leading = QFontMetrics(font).leading();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap ? width : 1e6);
        if (!laid.lines.isEmpty())
            laid.height += leading;
        line.setPosition(QPointF(0, laid.height));
        laid.lines << shown.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        laid.baselines << laid.height + line.ascent();
        laid.height += line.height();
    }
    layout.endLayout();
    return laid;
}

// The ink's top and bottom, relative to the top of the block.
QPair<int, int> inkSpan(const QFontMetrics &fm, const LaidText &laid)
{
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (int i = 0; i < laid.lines.size(); ++i) {
        if (laid.lines.at(i).trimmed().isEmpty())
            continue;
        const QRect ink = fm.tightBoundingRect(laid.lines.at(i));
        const int baseline = qRound(laid.baselines.at(i));
        top = qMin(top, baseline + ink.top());
        bottom = qMax(bottom, baseline + ink.bottom() + 1);
    }
    if (top == INT_MAX)
        return {0, 0};
    return {top, bottom};
}

QString overflow(int needW, int haveW, int inkTop, int inkBottom, int height)
{
    QStringList parts;
    if (needW > haveW)
        parts << QStringLiteral("%1 px too wide").arg(needW - haveW);
    if (inkTop < 0)
        parts << QStringLiteral("%1 px cut at the top").arg(-inkTop);
    if (inkBottom > height)
        parts << QStringLiteral("%1 px cut at the bottom").arg(inkBottom - height);
    return parts.join(QStringLiteral(", "));
}

int verticalStart(Qt::Alignment align, const QRect &box, int blockHeight)
{
    if (align & Qt::AlignTop)
        return box.top();
    if (align & Qt::AlignBottom)
        return box.bottom() + 1 - blockHeight;
    return box.top() + (box.height() - blockHeight) / 2;
}

QString labelFinding(const QLabel *label)
{
    const QString text = label->text();
    if (text.isEmpty() || label->hasSelectedText())
        return QString();
    if (label->pixmap(Qt::ReturnByValue).isNull() == false || label->movie())
        return QString();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const QFontMetrics fm(label->font());
    QRect box = label->contentsRect();
    const int m = label->margin();
    box.adjust(m, m, -m, -m);
    if (label->indent() > 0) {
        if (label->alignment() & Qt::AlignLeft)
            box.setLeft(box.left() + label->indent());
        if (label->alignment() & Qt::AlignRight)
            box.setRight(box.right() - label->indent());
    }

    if (rich) {
        // Laid out as the label lays it out: a document at the label's font.
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap())
            doc.setTextWidth(box.width());
        const int needW = label->wordWrap() ? 0 : qCeil(doc.idealWidth());
        // Inside the document's block, the first line's room above its ink and the last line's
        // room below it stay empty: they may be cut.
        const int blockH = qCeil(doc.size().height());
        const int top = verticalStart(label->alignment(), box, blockH);
        const int spare = qMax(0, (fm.height() - fm.tightBoundingRect(QStringLiteral("国")).height()) / 2);
        return overflow(needW, box.width(), top + spare, top + blockH - spare, label->height());
    }

    const LaidText laid = layoutLines(label->font(), text, box.width(), label->wordWrap());
    int needW = 0;
    for (const QString &line : laid.lines)
        needW = qMax(needW, fm.horizontalAdvance(line));
    const int top = verticalStart(label->alignment(), box, qCeil(laid.height));
    const QPair<int, int> ink = inkSpan(fm, laid);
    return overflow(needW, box.width(), top + ink.first, top + ink.second, label->height());
}

QString buttonFinding(const QAbstractButton *button)
{
    QString text = button->text();
    if (text.isEmpty())
        return QString();
    // The mnemonic's "&" is not drawn.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const QFontMetrics fm(button->font());
    int room = button->contentsRect().width();
    Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon;
    if (auto *tool = qobject_cast<const QToolButton *>(button)) {
        style = tool->toolButtonStyle();
        if (style == Qt::ToolButtonFollowStyle)
            style = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
        // A tool button showing its icon only draws no text (the text is its tooltip and name).
        if (style == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return QString();
    }
    // Beside the icon the text has the width the icon leaves; under it, the whole width.
    if (!button->icon().isNull() && style == Qt::ToolButtonTextBesideIcon)
        room -= button->iconSize().width() + 4;
    const LaidText laid = layoutLines(button->font(), text, room, false);
    int needW = 0;
    for (const QString &line : laid.lines)
        needW = qMax(needW, fm.horizontalAdvance(line));
    const int top = (button->height() - qCeil(laid.height)) / 2;
    const QPair<int, int> ink = inkSpan(fm, laid);
    return overflow(needW, room, top + ink.first, top + ink.second, button->height());
}

} // namespace

namespace {

// Where a shown window leaves the screen: a window, dialog or tool window (menus and tooltips are
// placed by Qt) outside the screen it is on. A see-through window counts by its children: a
// shadow window's shadow around its panel may run off the screen (a maximised roster's does).
QStringList placementFindings(const QWidget *window)
{
    QStringList findings;
    // Also as the window is being hidden, when it no longer counts as visible.
    if (window->width() <= 0 || window->height() <= 0)
        return findings;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet) {
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const bool seeThrough =
            window->testAttribute(Qt::WA_TranslucentBackground) && !window->childrenRect().isEmpty();
        const QRect frame =
            seeThrough ? window->childrenRect().translated(window->pos()) : window->frameGeometry();
        if (screen && !screen->geometry().contains(frame))
            findings << describe(window, window->windowTitle()) +
                            QStringLiteral(": window at (%1,%2 %3x%4) outside the screen (%5x%6)")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(screen->geometry().width())
                                .arg(screen->geometry().height());
    }
    return findings;
}

} // namespace

QString textFitFinding(const QWidget *widget)
{
    QString problem;
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        problem = labelFinding(label);
        text = label->text();
    } else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        problem = buttonFinding(button);
        text = button->text();
    }
    return problem.isEmpty() ? QString() : describe(widget, text) + QStringLiteral(": ") + problem;
}

QStringList textFitFindings(const QWidget *window)
{
    QStringList findings;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // A window of its own among the children (a dialog) is looked at as that window.
        if (widget->window() != window)
            continue;
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        // A label or button scrolled or clipped out of sight in a scroll area is not looked at.
        if (widget->visibleRegion().isEmpty())
            continue;
        const QString finding = textFitFinding(widget);
        if (!finding.isEmpty())
            findings << finding;
    }
    // The window itself (a label or button shown as a window) while it is shown.
    if (window->isVisible() && window->width() > 0 && window->height() > 0) {
        const QString finding = textFitFinding(window);
        if (!finding.isEmpty())
            findings.prepend(finding);
    }
    if (qEnvironmentVariableIsSet("ANSWER_SCREEN_CHECK"))
        findings << placementFindings(window);
    return findings;
}

namespace {

// Each finding as a warning line; a failure of the running test unless ANSWER_TEXT_FIT=report
// (for looking at a window's findings locally without stopping at the first).
bool reportTextFit(const QStringList &findings)
{
    if (findings.isEmpty())
        return true;
    const QString screen = QStringLiteral("%1x%2")
                               .arg(QGuiApplication::primaryScreen()->geometry().width())
                               .arg(QGuiApplication::primaryScreen()->geometry().height());
    for (const QString &finding : findings)
        qWarning().noquote() << "text-fit" << screen << finding;
    if (qEnvironmentVariable("ANSWER_TEXT_FIT") != QLatin1String("report") && QTest::currentTestFunction())
        QTest::qFail(qPrintable(QStringLiteral("text does not fit: ") + findings.join(QStringLiteral("; "))),
                     __FILE__, __LINE__);
    return false;
}

// Looks at a window's text as the window goes out of sight (hidden, closed or deleted), when it
// has been shown, laid out and used by the test: its children are still shown at that moment.
class HiddenWindowTextCheck : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                reportTextFit(textFitFindings(widget));
        }
        return false;
    }
};

} // namespace

bool checkShownWindowsText()
{
    QStringList findings;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            findings << textFitFindings(window);
    }
    return reportTextFit(findings);
}

void watchWindowsText()
{
    static bool watching = false;
    // Test programs without widgets run on a QCoreApplication: nothing to watch there.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (watching || !app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    watching = true;
    app->installEventFilter(new HiddenWindowTextCheck(app));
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

namespace {
void startWindowTextWatch()
{
    Screenshots::watchWindowsText();
}
} // namespace

// As the application of a test program starts.
Q_COREAPP_STARTUP_FUNCTION(startWindowTextWatch)
