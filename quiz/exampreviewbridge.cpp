#include "quiz/exampreviewbridge.h"

#include "quiz/exampreviewer.h"

ExamPreviewBridge::ExamPreviewBridge(ExamPreviewer *previewer) : QObject(previewer), mPreviewer(previewer) {}

void ExamPreviewBridge::Done()
{
    if (mPreviewer)
        mPreviewer->Done();
}
