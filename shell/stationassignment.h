#pragma once

#include "shell/featureservices.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

// The station as the cloud knows it, and the class it is assigned to. On each connection the
// station is asked who it is; its terminal id and Bluetooth name are taken from the answer and
// the cloud is asked which class that terminal serves (a failed or empty answer keeps the class
// known before). Where the teacher's class is another, the teacher is offered to move the station
// to it, and the move's outcome is told.
class StationAssignment : public QObject
{
    Q_OBJECT
public:
    explicit StationAssignment(const FeatureServices &services, QObject *parent = nullptr);

    QString terminalId() const { return mTerminalId; }
    int groupId() const { return mGroupId; }
    QString className() const { return mClassName; }

    // After a login with class `classId` (`className`) configured: where the station serves
    // another class, the question whether to move it, which the login does not wait for. Yes
    // moves it to the class configured when answered.
    void offerAfterLogin(int classId, const QString &className);
    // After the teacher chose class `classId` (`name`), which is stored by then: where the station
    // serves another class, whether to move it too, which nothing waits for.
    void offerAfterClassChoice(int classId, const QString &name);

    // A group id as the settings or a class choice give it: 0 when empty or not a number.
    static int groupNumber(const QString &groupId);
    // The questions of class and station: they keep the teacher's attention without a parent,
    // each line of `text` on one line of the box (up to three quarters of `screenWidth`).
    static QMessageBox *question(const QString &text, int screenWidth);

public Q_SLOTS:
    void onConnectStateChanged(int state);
    void onTerminalInfo(QString info);
    void onGetTerminalGroupId(int code, QString msg, int groupId);
    void onGroupAssignResult(int code, QString msg);
    void onBoxFinished(int result);

private:
    FeatureServices mServices;
    QString mTerminalId;
    int mGroupId = 0;
    QString mClassName;
    QPointer<QMessageBox> mBox;

    void ask(QMessageBox *box);
};
