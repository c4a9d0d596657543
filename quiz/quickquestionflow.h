#pragma once

#include "quiz/answerentry.h"

#include <QDateTime>
#include <QList>
#include <QString>

class R2208Comunicator;
class StudentData;

// The quick question's run at the station, without windows: starts a question, keeps each
// student's latest answer while it runs and ends it. The station counts its questions with a
// rolling id; once another feature has started a question of its own, this one's answers stop
// and no end command goes out for it. TTestProcessor shows the run in its windows, uploads the
// answers and gives the points and the badge.
class QuickQuestionFlow
{
public:
    enum class Start { Started, Connecting, Disconnected, UnknownType };
    enum class Intake { Taken, NotRunning, AnotherQuestion, UnknownCard };

    QuickQuestionFlow(R2208Comunicator &station, const StudentData &roster);

    // Sends the start frame of a question of `type` (1 single choice, 2 multiple choice, 3 true
    // or false). Only a frame that went out starts the question: then the last question's
    // answers are dropped and answers are taken.
    Start start(int type, const QDateTime &startTime);
    // One card's answer while the question runs. A student's later answer replaces the earlier
    // one; a multiple answer is kept normalised.
    Intake take(const QString &card, const QString &answer, int time);
    // The end press: no more answers; true when the end command went out (only then does the
    // station report the finish).
    bool stop();
    // The station's finish report: no more answers; true when they were still taken.
    bool finish();
    // The run is over (its window has gone): no more answers, and the station stops collecting
    // unless it runs another feature's question by now.
    void close();

    // Whether the station's current question is still the one started here (true before any).
    bool questionStillOurs() const;
    bool isRunning() const { return mRunning; }
    int type() const { return mType; }
    // The id that the start frame of the current or last question carried; 0 before any start.
    int questionId() const { return mQuestionId; }
    QDateTime startTime() const { return mStartTime; }
    const QList<AnswerEntry> &answers() const { return mAnswers; }

private:
    R2208Comunicator &mStation;
    const StudentData &mRoster;
    bool mRunning = false;
    int mType = 0;
    int mQuestionId = 0;
    QDateTime mStartTime;
    QList<AnswerEntry> mAnswers;
};
