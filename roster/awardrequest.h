#pragma once

#include "roster/awardflow.h"

#include <QPointer>
#include <QString>

class ProgressDialog;
class QWidget;

// What a small award window shows of its award flow. A modal busy dialog stands over the window
// until the result; a failure shows its reason and leaves the window for another try; a notice is
// shown before the success that follows it; the success speaks the award's sentence. The flow
// listens from the start; the window takes its award_result to show().
class AwardRequest
{
public:
    AwardRequest(QWidget *window, BadgeApi &badges, BadgeHistoryApi &history, const LessonApi &lessons);

    AwardFlow &flow() { return mFlow; }
    bool pending() const { return mFlow.pending(); }

    // Asks for `count` badges for the students `studentIds` (joined by ","); `sentence` is spoken
    // once the platform has made the award ("" for silence).
    void send(const QString &studentIds, const Badge &badge, const BadgeRes &res, int count,
              const QString &sentence);
    // Shows a result of the flow: true when the award succeeded, and the window is then done. The
    // boxes run modally and the window may be gone after one: on false nothing of it is touched.
    bool show(AwardFlow::Outcome outcome, const QString &msg, const QString &sentence);
    // No result will come (the session ended): the award is forgotten and the dialog goes.
    void drop();

private:
    void closeBusyDialog();

    QWidget *mWindow;
    AwardFlow mFlow;
    QPointer<ProgressDialog> mBusyDialog;
};
