#pragma once

#include "roster/awardflow.h"

#include <QPointer>
#include <QString>

class ProgressDialog;
class QWidget;

// What an award window shows of its award flow, the same for every window that awards badges. A
// failure shows its reason and leaves the window for another try; a notice is shown before the
// success that follows it; the success speaks the award's sentence. Small windows also keep a
// modal busy dialog over themselves until the result. The flow listens from the start; the window
// takes its award_result, does its own part of an accepted award, then hands it to show().
class AwardRequest
{
public:
    // How the window words its boxes.
    struct Style
    {
        // A modal "正在颁发" over the window from the request to its result.
        bool busyDialog = true;
        QString noticeTitle = QStringLiteral("颁发成功");
        QString failureTitle = QStringLiteral("颁发失败");
        // The failure's text: "原因：" and the platform's message; otherwise the message alone,
        // "颁发失败" when the platform gave none.
        bool failureAsReason = true;
    };

    AwardRequest(QWidget *window, BadgeApi &badges, BadgeHistoryApi &history, const LessonApi &lessons);
    AwardRequest(QWidget *window, BadgeApi &badges, BadgeHistoryApi &history, const LessonApi &lessons,
                 const Style &style);

    AwardFlow &flow() { return mFlow; }
    const AwardFlow &flow() const { return mFlow; }
    bool pending() const { return mFlow.pending(); }
    // The window the boxes stand over (none: they stand alone).
    void setWindow(QWidget *window) { mWindow = window; }

    // Asks for `count` badges for the students `studentIds` (joined by ","); `sentence` is spoken
    // once the platform has made the award ("" for silence).
    void send(const QString &studentIds, const Badge &badge, const BadgeRes &res, int count,
              const QString &sentence);
    void send(const AwardFlow::Award &award);
    // Shows a result of the flow: true when the award succeeded, and the window is then done. The
    // boxes run modally and the window may be gone after one: on false nothing of it is touched.
    bool show(AwardFlow::Outcome outcome, const QString &msg, const QString &sentence);
    // No result will come (the session ended): the award is forgotten and the dialog goes.
    void drop();

    // The failure's text as `style` words it.
    static QString failureText(const Style &style, const QString &msg);

private:
    void closeBusyDialog();

    QPointer<QWidget> mWindow;
    Style mStyle;
    AwardFlow mFlow;
    QPointer<ProgressDialog> mBusyDialog;
};
