#pragma once

#include "foundation/basewindow.h"

#include <QMetaObject>
#include <QString>

class BadgeApi;
class ILabel;

// The small white card that opens under a team button of the group competition: the team's name,
// its points from the last contest, the spot check (wrong or right, offered once) and the two
// fixed steps, criticise and praise. It only reports which picture was tapped; the competition
// window does all the scoring. Being a pop-up, it closes (and goes) at a click outside it.
class TGroupOperate : public BaseWindow
{
    Q_OBJECT
public:
    // The praise and improve words are the school's, from `badges`.
    TGroupOperate(QWidget *parent, BadgeApi &badges, QString teamName, bool judgeEnabled, int score);

Q_SIGNALS:
    void onWrongSignal();
    void onRightSignal();
    void onDissSignal();
    void onPraiseSignal();

public Q_SLOTS:
    void onwrongClicked();
    void onrightClicked();
    void ondissClicked();
    void onpraiseClicked();

private:
    ILabel *addLabel(const QString &name, int x, int y, int w, int h);
    ILabel *addPicture(const QString &name, const QString &picture, int x, int y);
    // Right and wrong used or not offered: grey pictures and no more taps.
    void disableJudgement();

    ILabel *mWrongLabel = nullptr;
    ILabel *mRightLabel = nullptr;
    QMetaObject::Connection mWrongConnection;
    QMetaObject::Connection mRightConnection;
};
