#include "foundation/autotimeoutmessagebox.h"

#include "foundation/modalquestion.h"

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
    mTimer->setInterval(g_tickMs);
    connect(mTimer, &QTimer::timeout, this, &AutoTimeoutMessageBox::onTimeout);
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
    setText(mText + QStringLiteral("\n%1秒后").arg(mSeconds) + mTailText);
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
