#include "quiz/quizhooks.h"

void QuizHooks::install() {}
