#pragma once

#include <QString>

// One button of the right-answer row.
struct AnswerOption
{
    // Empty for the picture buttons of true/false.
    QString text;
    QString styleSheet;
    // The answer it stands for: "A".."F", "Y", "N", or a whole multiple answer.
    QString value;
};
