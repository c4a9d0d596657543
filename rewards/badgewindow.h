#pragma once

#include <QMap>
#include <QPair>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QWidget>

class StudentData;

// The strip near the right edge of the screen that announces awards made from the teacher's
// phone: one notice per student slides in from the right, stays two seconds and slides out.
// Up to one notice per row is on screen; the rest wait in order for the next row that frees up.
// The window shows itself for new notices and hides when the last one has gone.
class BadgeWindow : public QWidget
{
    Q_OBJECT
public:
    // The size at a scale of 1 (1920 pixels wide); the window is laid out at the screen's scale.
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 400;

    // The notices name and picture the students as `roster` has them.
    explicit BadgeWindow(const StudentData &roster, QWidget *parent = nullptr);

    // Announces `count` badges to each student of the comma-separated id list; empty parts are
    // skipped but still delay the notices after them.
    void addItems(QString studentIds, int count);

    // Each notice's animation: the delay, the slide in, the stay and the slide out.
    static constexpr int kStepDelayMs = 200;
    static constexpr int kSlideMs = 500;
    static constexpr int kStayMs = 2000;

    int rowCount() const { return mRows.size(); }
    bool rowInUse(int row) const { return mRows.value(row); }
    int animatingCount() const { return mAnimating; }
    // The notices waiting for a row: student id and badge count, first out first.
    QList<QPair<QString, int>> queue() const { return mQueue; }

public Q_SLOTS:
    // A notice has slid out: its row frees up for the next waiting notice.
    void onOneItemDismiss(QWidget *notice);

private:
    QWidget *makeNotice(const QString &sid, int count);
    // Ids that found no free row wait for one.
    void enqueue(const QStringList &ids, int count);
    void startNotice(QWidget *notice, int row, int delayMs);
    int rowHeight() const;

    const StudentData &mRoster;
    QMap<int, bool> mRows;
    int mAnimating = 0;
    QQueue<QPair<QString, int>> mQueue;
};
