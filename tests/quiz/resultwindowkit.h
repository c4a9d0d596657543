#pragma once

// What the result windows' tests share: answers written as short strings, the charts' bars and
// the student lists read back, and the colour a label's text is drawn in.

#include "foundation/studentdata.h"
#include "quiz/answerentry.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

namespace ResultWindowKit {

// A class of `size` named 学生1, 学生2, ... with sids from `firstSid`.
inline QList<Student> numberedClass(int size, int firstSid)
{
    QList<Student> roster;
    for (int i = 0; i < size; ++i) {
        Student s;
        s.sid = firstSid + i;
        s.empName = QStringLiteral("学生%1").arg(i + 1);
        roster << s;
    }
    return roster;
}

// Answers "text@ms" (or "text*count@ms"), one student each from the given sid on, in order.
inline QList<AnswerEntry> answersOf(const QStringList &given, int firstSid)
{
    QList<AnswerEntry> list;
    int sid = firstSid;
    for (const QString &item : given) {
        const QStringList parts = item.split(QLatin1Char('@'));
        const QStringList textAndCount = parts.at(0).split(QLatin1Char('*'));
        for (int i = 0; i < textAndCount.value(1, QStringLiteral("1")).toInt(); ++i) {
            AnswerEntry e;
            e.sid = sid;
            e.sidText = QStringLiteral("CARD%1").arg(sid);
            e.answer = textAndCount.at(0);
            e.answerTime = parts.value(1, QStringLiteral("1000")).toInt();
            list << e;
            ++sid;
        }
    }
    return list;
}

inline QString colourName(const HistogramBar &bar)
{
    if (bar.kind != 2)
        return QStringLiteral("-");
    if (bar.color == QColor(Qt::gray))
        return QStringLiteral("gray");
    if (bar.color == QColor(Qt::green))
        return QStringLiteral("green");
    if (bar.color == QColor(Qt::red))
        return QStringLiteral("red");
    return bar.color.name();
}

// Every bar as "label:kind:value:colour", "!right" after a bar whose right share is not whole.
inline QStringList describeBars(const QList<HistogramBar> &bars)
{
    QStringList out;
    for (const HistogramBar &bar : bars) {
        out << QStringLiteral("%1:%2:%3:%4").arg(bar.label).arg(bar.kind).arg(bar.value).arg(colourName(bar));
        if (bar.kind == 2 && bar.rightValue != bar.value)
            out.last() += QStringLiteral("!right");
    }
    return out;
}

// The filled bars as "label=right/wrong".
inline QString filledBars(const QList<HistogramBar> &bars)
{
    QStringList out;
    for (const HistogramBar &b : bars) {
        if (b.value)
            out << QStringLiteral("%1=%2/%3").arg(b.label).arg(b.rightValue).arg(b.wrongValue);
    }
    return out.join(QLatin1Char(' '));
}

// Every answer entry as "sid answer status ms".
inline QStringList describeEntries(const QList<AnswerEntry> &entries)
{
    QStringList out;
    for (const AnswerEntry &e : entries)
        out << QStringLiteral("%1 %2 %3 %4").arg(e.sid).arg(e.answer).arg(e.status).arg(e.answerTime);
    return out;
}

inline QList<ResultListWindow *> visibleLists()
{
    QList<ResultListWindow *> lists;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *list = qobject_cast<ResultListWindow *>(w); list && list->isVisible())
            lists << list;
    }
    return lists;
}

inline void closeVisibleLists()
{
    for (ResultListWindow *list : visibleLists())
        list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The colour a label's text is drawn in: the label alone on black, its brightest pixel.
inline QColor textColour(QWidget *label)
{
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QColor brightest(Qt::black);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > brightest.red() + brightest.green() + brightest.blue())
                brightest = c;
        }
    }
    return brightest;
}

} // namespace ResultWindowKit
