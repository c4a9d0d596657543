#pragma once

#include <QMessageBox>

class QTimer;

// A message box that counts its seconds down in its own text and closes itself when they run
// out (with no seconds, it stays until closed). The statics give the program's usual boxes: 5 seconds, one OK
// button, always on top.
class AutoTimeoutMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    AutoTimeoutMessageBox(int seconds, QMessageBox::Icon icon, const QString &title, const QString &text,
                          const QString &tailText, QMessageBox::StandardButtons buttons, QWidget *parent,
                          Qt::WindowFlags flags);

    // Run modally and return what exec() returns: the pressed button, or the escape button's
    // code when the box closed itself (OK for a box with only OK). The default button is added to
    // the buttons, not made the default. ModalQuestion::Gone when the parent went while it was up.
    static int critical(QWidget *parent, const QString &title, const QString &text,
                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int information(QWidget *parent, const QString &title, const QString &text,
                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static int warning(QWidget *parent, const QString &title, const QString &text,
                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // A warning that stays until the user closes it (what was lost or kept aside must be read,
    // not counted away): shown without waiting, on top, gone when closed.
    static AutoTimeoutMessageBox *warnUntilClosed(const QString &title, const QString &text);

    // The tail every caller uses.
    static QString defaultTail();
    // The window flags of the program's boxes.
    static Qt::WindowFlags defaultFlags();
    // One second in the program; tests shorten the tick to see the whole countdown quickly.
    static void setTickInterval(int ms);
    // `text` with each paragraph wider than `width` broken into lines of even length, none wider
    // than `width`: no short last line.
    static QString evenLines(const QString &text, const QFont &font, int width);

    // The caller's text, without the countdown line.
    QString message() const { return mText; }
    // A newer text for a box that is up; its countdown starts again from `seconds`.
    void setMessage(const QString &text, int seconds);
    int remainingSeconds() const { return mSeconds; }

private Q_SLOTS:
    void onTimeout();

private:
    static int run(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
    void showCountdown();
    // A text the box would wrap is shown broken into lines of even length.
    void keepLinesWhole();

    int mSeconds;
    QTimer *mTimer;
    QString mText;
    // mText as shown, broken into lines; empty while it is shown as it is.
    QString mShownText;
    QString mTailText;
};
