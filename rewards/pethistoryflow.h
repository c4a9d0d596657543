#pragma once

#include "shell/featureservices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class PetData;

// The pets one student raised to the end, asked of the platform without a screen: ask() sends
// the request, and the answer for that student (the first one only) comes out as arrived() with
// the catalogue's pets, or as failed(). Answers for other students (another window's) are not
// this flow's.
class PetHistoryFlow : public QObject
{
    Q_OBJECT
public:
    explicit PetHistoryFlow(const FeatureServices &services, QObject *parent = nullptr);

    void ask(int sid);

Q_SIGNALS:
    // A pet the catalogue does not hold is a null entry.
    void arrived(QString name, QList<PetData *> pets);
    void failed(int code, QString msg);

private:
    void onHistory(int code, const QString &msg, int sid, const QStringList &petIds);

    FeatureServices mServices;
    int mSid = 0;
    bool mWaiting = false;
};
