#pragma once

#include <QString>

// One student's answer to one question, as every result window reads it.
struct AnswerEntry
{
    // The roster's student id.
    int sid = 0;
    // The card's id as the station reported it; empty for answers from the phone.
    QString sidText;
    // 1 right; 0 or more answered but not right; -1 no answer (a roster student who sent nothing).
    int status = 0;
    // Milliseconds from the start of the question.
    int answerTime = 0;
    // An option letter, the letters of a multiple answer, "Y"/"N" for true/false, or "noanswer".
    QString answer;
};
