#include "quiz/quickquestionflow.h"

#include "foundation/cardintake.h"
#include "quiz/answerstatistics.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

namespace {

int nextQuestionId(int qid)
{
    return qid >= R2208Comunicator::kMaxQid ? 1 : qid + 1;
}

} // namespace

QuickQuestionFlow::QuickQuestionFlow(R2208Comunicator &station, const StudentData &roster)
    : mStation(station), mRoster(roster)
{
}

bool QuickQuestionFlow::questionStillOurs() const
{
    return mQuestionId == 0 || mStation.currentQid() == nextQuestionId(mQuestionId);
}

QuickQuestionFlow::Start QuickQuestionFlow::start(int type, const QDateTime &startTime)
{
    const int state = mStation.connectState();
    if (state == BaseDevice::Connecting)
        return Start::Connecting;
    if (state != BaseDevice::Connected)
        return Start::Disconnected;
    if (type < 1 || type > 3)
        return Start::UnknownType;
    // The start frame goes out before anything changes: a frame that did not go out started no
    // question, and the last answers stay as they were.
    const int qid = mStation.currentQid();
    const bool sent = type == 1 ? mStation.startSingleChoice()
                                : (type == 2 ? mStation.startMultipleChoice() : mStation.startJudge());
    if (!sent)
        return Start::Disconnected;
    mQuestionId = qid;
    mStartTime = startTime;
    mType = type;
    mAnswers.clear();
    mRunning = true;
    return Start::Started;
}

QuickQuestionFlow::Intake QuickQuestionFlow::take(const QString &card, const QString &answer, int time)
{
    if (!mRunning)
        return Intake::NotRunning;
    if (!questionStillOurs()) {
        // This answer is the other question's, and so is every later one.
        mRunning = false;
        return Intake::AnotherQuestion;
    }
    const int student = CardIntake(mRoster).studentOf(card);
    if (student == -1)
        return Intake::UnknownCard;
    for (int i = 0; i < mAnswers.size(); ++i) {
        if (mAnswers.at(i).sid == student) {
            mAnswers.removeAt(i);
            break;
        }
    }
    AnswerEntry entry;
    entry.sid = student;
    entry.sidText = card;
    entry.status = 0;
    entry.answerTime = time;
    entry.answer = mType == 2 ? AnswerStatistics::normalizedMultipleAnswer(answer) : answer;
    mAnswers.append(entry);
    return Intake::Taken;
}

bool QuickQuestionFlow::stop()
{
    const bool sent = questionStillOurs() && mStation.endQuestion();
    mRunning = false;
    return sent;
}

bool QuickQuestionFlow::finish()
{
    const bool wasRunning = mRunning;
    mRunning = false;
    return wasRunning;
}

void QuickQuestionFlow::close()
{
    mRunning = false;
    if (questionStillOurs())
        mStation.endQuestion();
}
