#include "foundation/autotimeoutmessagebox.h"

#include "foundation/modalquestion.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

namespace {
int g_tickMs = 1000;
} // namespace

AutoTimeoutMessageBox::AutoTimeoutMessageBox(int seconds, QMessageBox::Icon icon, const QString &title,
                                             const QString &text, const QString &tailText,
                                             QMessageBox::StandardButtons buttons, QWidget *parent,
                                             Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags), mSeconds(seconds), mTimer(new QTimer(this)),
      mText(text), mTailText(tailText)
{
    showCountdown();
    keepLinesWhole();
    mTimer->setInterval(g_tickMs);
    connect(mTimer, &QTimer::timeout, this, &AutoTimeoutMessageBox::onTimeout);
    if (mSeconds > 0)
        mTimer->start();
}

AutoTimeoutMessageBox *AutoTimeoutMessageBox::warnUntilClosed(const QString &title, const QString &text)
{
    auto *box = new AutoTimeoutMessageBox(0, QMessageBox::Warning, title, text, QString(), QMessageBox::Ok,
                                          nullptr, defaultFlags());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    // It comes by itself: the keys typed into another program stay there, and no stray key
    // closes it unread.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
    return box;
}

void AutoTimeoutMessageBox::setMessage(const QString &text, int seconds)
{
    mText = text;
    mShownText.clear();
    mSeconds = seconds;
    keepLinesWhole();
    showCountdown();
    if (mSeconds > 0)
        mTimer->start();
}

QString AutoTimeoutMessageBox::defaultTail()
{
    return QStringLiteral("自动关闭本提示框");
}

Qt::WindowFlags AutoTimeoutMessageBox::defaultFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;
}

void AutoTimeoutMessageBox::setTickInterval(int ms)
{
    g_tickMs = ms;
}

void AutoTimeoutMessageBox::showCountdown()
{
    if (mSeconds <= 0) {
        setText(mShownText.isEmpty() ? mText : mShownText);
        return;
    }
    setText((mShownText.isEmpty() ? mText : mShownText) + QStringLiteral("\n%1秒后").arg(mSeconds) +
            mTailText);
}

void AutoTimeoutMessageBox::keepLinesWhole()
{
    // The box wraps a text wider than half the screen (500 px at most) at that width, which can
    // leave a character or two alone on a line ("吧。"). Such a text is broken beforehand into
    // lines of even length that the box then shows as they are.
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!label || !screen)
        return;
    label->ensurePolished();
    // The label's share of the box: less its icon and margins.
    const int room = qMin(screen->availableGeometry().width() / 2, 500) - 120;
    mShownText = evenLines(mText, label->font(), room);
    showCountdown();
}

namespace {

// The paragraph's lines when laid out at `width`.
QStringList linesAt(const QString &paragraph, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString AutoTimeoutMessageBox::evenLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    const int step = qMax(1, metrics.averageCharWidth() / 2);
    QStringList out;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QStringList lines = linesAt(paragraph, font, width);
        if (lines.size() <= 1) {
            out << paragraph;
            continue;
        }
        // The narrowest width that still takes no more lines: they come out of even length.
        const int count = int(lines.size());
        for (int w = metrics.horizontalAdvance(paragraph) / count; w < width; w += step) {
            const QStringList even = linesAt(paragraph, font, w);
            if (even.size() <= count) {
                lines = even;
                break;
            }
        }
        out << lines;
    }
    return out.join(QLatin1Char('\n'));
}

void AutoTimeoutMessageBox::onTimeout()
{
    --mSeconds;
    if (mSeconds <= 0) {
        mTimer->stop();
        setResult(0);
        // A message box closes through its escape button: OK becomes the clicked button and
        // exec() returns its code.
        close();
        return;
    }
    showCountdown();
}

int AutoTimeoutMessageBox::run(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                               const QString &text, QMessageBox::StandardButtons buttons,
                               QMessageBox::StandardButton defaultButton)
{
    // The parent may go while the box is up (a logout closes the windows), taking the box with it.
    return ModalQuestion::exec(new AutoTimeoutMessageBox(5, icon, title, text, defaultTail(),
                                                         buttons | defaultButton, parent, defaultFlags()));
}

int AutoTimeoutMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    return run(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

int AutoTimeoutMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    return run(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

int AutoTimeoutMessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton)
{
    return run(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}
