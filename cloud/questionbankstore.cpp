#include "cloud/questionbankstore.h"

void QuestionBankStore::clear()
{
    subjects.clear();
    levels.clear();
    tags.clear();
    textbooks.clear();
    exams.clear();
    examRecords.clear();
}
