#pragma once

// What the window benchmarks share: a quiet log, a probe that notes paints, and a made-up class
// with Chinese names.

#include "foundation/studentdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QStringList>

namespace BenchKit {

inline void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Notes the paints of the widgets it filters: `painted` on any paint (cleared by the caller to wait
// for the next one), `widgetsPainted` counts the widgets seen painting at least once.
class PaintProbe : public QObject
{
public:
    bool painted = false;
    int widgetsPainted = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
            if (!mSeen.contains(watched)) {
                mSeen << watched;
                ++widgetsPainted;
            }
        }
        return false;
    }

private:
    QList<QObject *> mSeen;
};

// Runs the event loop until the probe saw a paint; false after 5 s without one.
inline bool waitForPaint(PaintProbe &probe)
{
    QElapsedTimer guard;
    guard.start();
    while (!probe.painted && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return probe.painted;
}

// Runs the event loop until `count` widgets have painted; false after 5 s.
inline bool waitForPaints(PaintProbe &probe, int count)
{
    QElapsedTimer guard;
    guard.start();
    while (probe.widgetsPainted < count && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return probe.widgetsPainted >= count;
}

// A class of `size` with sids from `firstSid`, boys and girls in turn.
inline QList<Student> makeClass(int size, int firstSid = 10000)
{
    static const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                       "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
    static const QStringList given = {"子涵", "雨桐", "浩然", "欣怡", "梓轩", "诗琪", "宇航", "若曦"};
    QList<Student> students;
    for (int i = 0; i < size; ++i) {
        Student s;
        s.sid = firstSid + i;
        s.sex = i % 2;
        s.empName = family.at(i % family.size()) + given.at(i / family.size() % given.size());
        students << s;
    }
    return students;
}

} // namespace BenchKit
