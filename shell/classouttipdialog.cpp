/*
 * Shows a countdown when the use time is over and passes the outcome back to LessonApi. follow()
 * makes the lasting connection; each use_time_over then builds a tip, unless one is still up. The
 * tip ends through a button or the timer, and all three ways stop the timer, emit resume() or
 * stop(), and close the window, which deletes it.
 */
#include "shell/classouttipdialog.h"

#include "cloud/lessonapi.h"

#include "foundation/compositorshape.h"
#include "foundation/keyboarduse.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <memory>

void ClassOutTipDialog::follow(LessonApi &lessons, const Settings &settings, std::function<bool()> boardHasCards)
{
    // Shared with the lambda, so it outlives this call. The QPointer turns null when the closed
    // tip is deleted, which lets the next use_time_over show a new one; a plain pointer would
    // dangle.
    auto shown = std::make_shared<QPointer<ClassOutTipDialog>>();
    // `settings` is captured by reference and read at each new tip, so it must live as long as the
    // connection, which ends with `lessons`.
    QObject::connect(&lessons, &LessonApi::use_time_over, &lessons,
                     [&lessons, &settings, boardHasCards = std::move(boardHasCards), shown] {
                         if (*shown) {
                             qInfo() << "class out tip already shown";
                             return;
                         }
                         // Has no parent, so nothing else deletes it: WA_DeleteOnClose frees it
                         // after close().
                         auto *tip = new ClassOutTipDialog(settings, boardHasCards);
                         connect(tip, &ClassOutTipDialog::resume, &lessons, &LessonApi::onResume);
                         connect(tip, &ClassOutTipDialog::stop, &lessons, &LessonApi::onStop);
                         *shown = tip;
                         tip->show();
                     });
}

ClassOutTipDialog::ClassOutTipDialog(const Settings &settings, const std::function<bool()> &boardHasCards,
                                     QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(800, 400);

    auto *background = new QLabel(this);
    background->setGeometry(0, 0, 800, 400);
    background->setPixmap(QPixmap(QStringLiteral(":/timages/bg_class_out.png")));

    QString text = QStringLiteral("下课了，即将结束使用Tavoro");
    // The middle test guards the default argument: calling an empty std::function throws. The text
    // is settled here and does not change while the tip is up.
    if (settings.displayOrvix() && boardHasCards && boardHasCards())
        text += QStringLiteral("，播放班级动态");
    auto *message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("labelMessage"));
    message->setGeometry(100, 50, 600, 100);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("QLabel { font: 24px Microsoft Yahei; color: black; }"));

    mCountdown = new QLabel(QString::number(mSeconds), this);
    mCountdown->setObjectName(QStringLiteral("labelCountdown"));
    mCountdown->setGeometry(100, 150, 600, 100);
    mCountdown->setAlignment(Qt::AlignCenter);
    mCountdown->setStyleSheet(QStringLiteral("QLabel { font: 70px Microsoft Yahei; color: red; }"));

    auto *resumeButton = new QPushButton(QStringLiteral("继续使用"), this);
    resumeButton->setObjectName(QStringLiteral("btnResume"));
    resumeButton->setGeometry(150, 280, 200, 50);
    resumeButton->setStyleSheet(QStringLiteral("QPushButton { background-color: white; border-radius: 25px; "
                                               "border: 2px solid #00BA7C; color: #00BA7C;"
                                               " font: 18px Microsoft Yahei; }"
                                               "QPushButton:pressed { background-color: #00FA7C; }"));
    connect(resumeButton, &QPushButton::clicked, this, &ClassOutTipDialog::onBtnResumeClicked);

    auto *stopButton = new QPushButton(QStringLiteral("停止使用"), this);
    stopButton->setObjectName(QStringLiteral("btnStop"));
    stopButton->setGeometry(450, 280, 200, 50);
    stopButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #00BA7C; border-radius: 25px; "
                                             "color: white; font: 18px Microsoft Yahei; }"
                                             "QPushButton:pressed { background-color: #00FA7C; }"));
    connect(stopButton, &QPushButton::clicked, this, &ClassOutTipDialog::onBtnStopClicked);

    // The tip comes by itself, maybe while the teacher types in another program: it leaves the
    // keyboard there, and Return (a clicker's Enter) presses neither button.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (QPushButton *button : {resumeButton, stopButton})
        button->setAutoDefault(false);
    // Escape goes on using the program, as "继续使用" does: it never ends the program.
    KeyboardUse::markCancel(resumeButton);

    mTimer = new QTimer(this);
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, &ClassOutTipDialog::onTimeout);
    mTimer->start();
}

// The zero test comes before the decrement, so 0 stays visible for one interval. From 60, the
// first tick shows 59, the sixtieth shows 0 and the sixty-first emits stop(), about 61 seconds
// after the start.
void ClassOutTipDialog::onTimeout()
{
    if (mSeconds <= 0) {
        mTimer->stop();
        Q_EMIT stop();
        close();
        return;
    }
    --mSeconds;
    mCountdown->setText(QString::number(mSeconds));
}

void ClassOutTipDialog::onBtnResumeClicked()
{
    // Stopped before the signal: if a receiver runs an event loop of its own, no further tick can
    // emit stop() after the teacher chose to go on.
    mTimer->stop();
    Q_EMIT resume();
    close();
}

// Emits the same signal as the count running out, so a receiver cannot tell the two apart.
void ClassOutTipDialog::onBtnStopClicked()
{
    mTimer->stop();
    Q_EMIT stop();
    close();
}

void ClassOutTipDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CompositorShape::cutToPainted(this);
}
