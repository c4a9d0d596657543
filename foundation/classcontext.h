#pragma once

#include <QString>

// The class the teacher is working with right now and its team view. It may differ from the
// class this PC is configured for: the login and class-choice windows fill it, logout resets it,
// and the test processors raise the running flag while a class test is on. GUI thread only.
class ClassContext
{
public:
    // Team views; 4, not 2, is the teacher's second set, as the platform numbers them.
    enum GroupType { NoGroup = -1, PublicGroup = 0, MyGroup1 = 1, MyGroup2 = 4 };
    static constexpr int DefaultEduCatalog = 13;

    static ClassContext *instance();

    int groupType() const { return mGroupType; }
    void setGroupType(int type) { mGroupType = type; }
    // "公共小组", "我的小组1", "我的小组2", or empty for any other view.
    QString groupTypeName() const;
    // Back to no class; a running test keeps its flag.
    void reset();

private:
    int mGroupType = NoGroup;

public:
    QString className;
    // The group id of the class, as text.
    QString classId;
    // The group id as the platform's requests send it: the number, 0 when there is none.
    int groupId() const { return classId.toInt(); }
    // The education stage, as the platform's class tree gives it.
    int eduCatalog = DefaultEduCatalog;
    bool running = false;
};
