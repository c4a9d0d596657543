#pragma once

#include "roster/rosteraward.h"

#include <QPointer>
#include <QString>

struct Badge;
class ProgressDialog;
class QWidget;
struct BadgeRes;

// One award a window asks the platform for and waits on. A modal busy dialog stands over the
// window until the result; a failure shows its reason and leaves the window for another try; a
// notice is shown before the success that follows it; the success speaks the award's sentence.
class AwardRequest
{
public:
    explicit AwardRequest(QWidget *window) : mWindow(window) {}

    bool pending() const { return mAward.pending(); }

    // Asks for `count` badges for the students `studentIds` (joined by ","); `sentence` is spoken
    // once the platform has made the award ("" for silence).
    void send(const QString &studentIds, const Badge &badge, const BadgeRes &res, int count,
              const QString &sentence);
    // A result of the platform: true when the award succeeded, and the window is then done. The
    // boxes run modally and the window may be gone after one: on false nothing of it is touched.
    bool take(int code, const QString &msg);
    // No result will come (the session ended): the award is forgotten and the dialog goes.
    void drop();

private:
    void closeBusyDialog();

    QWidget *mWindow;
    RosterAward mAward;
    QPointer<ProgressDialog> mBusyDialog;
};
