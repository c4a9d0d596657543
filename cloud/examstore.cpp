#include "cloud/examstore.h"

void ExamStore::clear()
{
    examList.clear();
    examRecords.clear();
}
