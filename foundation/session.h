#pragma once

#include <QObject>
#include <QString>

// Relays the arrival of a new student-list file from the cloud client to the teacher panel; start-up
// connects the cloud client's student-list reply to onGetSutdentList.
class Session : public QObject
{
    Q_OBJECT
public:
    static Session *instance();

    explicit Session(QObject *parent = nullptr);

Q_SIGNALS:
    void student_list_updated(QString path);
    void student_list_updated();

public Q_SLOTS:
    void onGetSutdentList(int code, QString path, bool changed);
};
