#pragma once

#include <QString>

// One question of a class test as its run needs it, whatever paper it came from.
struct ExamRunQuestion
{
    // Question types; 4 puts nothing to the cards: the page is shown and the countdown runs.
    enum Type { SingleChoice = 1, MultipleChoice = 2, TrueFalse = 3, NoCards = 4 };

    // The question's id in the class's records and in the uploads.
    int recordId = 0;
    // What the paper viewer turns to for it: a slide number, or the question's id in a web page.
    int page = 0;
    int type = 0;
    // As the cards report it: multiple choice normalised, true/false "Y" or "N".
    QString rightAnswer;
    // Seconds of the countdown.
    int answerTime = 0;
    // 1: the test pauses after this question.
    int pause = 0;
    // Shown beside the question's result; may be empty.
    QString analysis;
};
