#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringRef>

// Reads one report frame of the station and turns it into a signal. Answer reports pass only
// while a question is armed and only when they carry its type and id.
class Processor : public QObject
{
    Q_OBJECT
public:
    explicit Processor(QObject *parent = nullptr);

    // frame: the text from "action:" up to, not including, the "#".
    void process(const QString &frame);
    void arm(int type, int qid);
    void reset();

    // The message of a station state code given as decimal text; unreadable text counts as 0.
    QString stateMessage(const QString &code) const;

Q_SIGNALS:
    void answered_one(const QString &sid, const QString &answ, int time);
    void preempted_one(const QString &sid, int time);
    void decisioned_one(const QString &sid, const QString &answ, int time);
    void qa_finish(int code, const QString &msg);
    void terminal_id(const QString &tid);
    void terminal_info(const QString &info);
    void attence_report(const QString &mac);
    void attence_finish(int code, const QString &msg);
    void shake_report(const QString &mac, const QString &result);
    void shake_finish(int code, const QString &msg);

private:
    void processAnswer(const QStringRef &payload);
    // (1, message) when rest carries "data:error=" and a code, else (0, empty).
    void finish(const QString &rest, void (Processor::*signal)(int, const QString &));

    int mType = -1;
    int mQid = -1;
    // Monotonic, so answer times stay right across midnight and clock changes.
    QElapsedTimer mArmedTime;
    QMap<int, QString> mStateCodes;
};
