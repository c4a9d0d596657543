#pragma once

#include "cloud/badgedetailmedia.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>

// One row of the badge history: an award (or a whole batch award) with what the history window
// shows of it and the operations it offers.
struct BadgeDetail
{
    // Status of an award.
    enum Status { Issued = 0, Undone = 1, ListedIssued = 2, Waiting = 3, Rejected = 4, Approved = 5 };
    // The operations a row offers; NoOperation leaves its column empty.
    enum Operation { NoOperation = 0, Details = 1, Modify = 2, Undo = 3, Approve = 4, Reject = 5 };

    // The history window's check box.
    bool selected = false;
    // The student's name; for an award to several students followed by "\n等N位同学".
    QString studentText;
    // The badge's picture in the data directory (teacher and parent lists).
    QString badgeImagePath;
    int bonuspoint = 0;
    int count = 0;
    // The badge's name (teacher list) or the reason's title (batch and parent lists).
    QString badgeName;
    // Teacher list: the badge's id, the first student's sid and how many students the row holds.
    int badgeId = 0;
    int studentSid = 0;
    int studentCount = 0;
    QString remark;
    QString createTime;
    int status = Issued;
    std::array<int, 3> operations{{NoOperation, NoOperation, NoOperation}};
    // Above 1: the row stands for a batch award, addressed by its batch number.
    int mergedCount = 0;
    QString batchNumber;
    // The award's issue id.
    int id = 0;
    QList<BadgeDetailMedia> media;
    int resId = 0;

    // Stores the status and sets the operations that follow from it and the merged count.
    void setStatus(int status);

    // A row of the teacher's history, of one batch's awards, of the parents' awards.
    static BadgeDetail fromTeacherList(const QJsonObject &object);
    static BadgeDetail fromBatchList(const QJsonObject &object);
    static BadgeDetail fromParentList(const QJsonObject &object);
};
