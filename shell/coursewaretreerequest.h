#pragma once

#include <QObject>

class CourseWareApi;

// One ask for the teacher's courseware tree, heard once: the answer (parsed or failed) is told
// through ready() or failed(), and the ask stops listening. A new ask replaces one still
// waiting; other receivers of the tree keep theirs.
class CoursewareTreeRequest : public QObject
{
    Q_OBJECT
public:
    explicit CoursewareTreeRequest(CourseWareApi &courseware, QObject *parent = nullptr);

    void ask();

Q_SIGNALS:
    void ready();
    void failed();

private:
    void onParsed();
    void onError();
    void stopListening();

    CourseWareApi &mCourseware;
};
