#pragma once

#include "shell/featureservices.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class FeaturePanel;
class QTimer;
class QWidget;

// The class board of the breaks (reached through the ClassBoard feature): its content fetcher, a
// child of the panel, fetching for the class in use, and its full-screen display when a lesson
// ends. The board never covers a window the teacher works in: it waits for that window to close,
// for at most a break's length, and a window of the program that opens while the board shows
// (the login, a feature window, a box) closes the board, which then waits for that window. A
// login ends the board for the break. Not while a class test runs, not while a teacher is logged
// in, and not where the school switched the board off. Where the board feature is missing it logs
// and does without.
class ClassBoardShow : public QObject
{
    Q_OBJECT
public:
    ClassBoardShow(FeaturePanel &panel, const FeatureServices &services, QObject *parent = nullptr);
    // The board's window, made without parent, goes with it.
    ~ClassBoardShow() override;

    // Null without the board feature.
    QObject *fetcher() const { return mFetcher; }
    // The board while it is open.
    QWidget *window() const { return mWindow; }

    // Whether the board waits for a window of the program to close.
    bool isWaiting() const;

    // Starts (or restarts) the fetcher on the board content of class `groupId`.
    void startFetcher(const QString &groupId);
    // A lesson ended: the board shows, now or once the window in use has closed.
    void show();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A visible window of the program the teacher works in, or null (ambient windows and the
    // board's own do not count).
    QWidget *windowInUse() const;
    bool isWindowInUse(const QWidget *window) const;
    void showAfterWait();
    // No board and no wait for one until the next end of a lesson.
    void endForTheBreak(const char *why);

    FeatureServices mServices;
    QObject *mFetcher = nullptr;
    QPointer<QWidget> mWindow;
    // Runs while the board waits for a window the teacher works in to close, since the moment it
    // began to wait; it gives up after a break's length.
    QTimer *mWait = nullptr;
    QElapsedTimer mWaitingSince;
    static constexpr qint64 kWaitLimitMs = 10 * 60 * 1000;
};
