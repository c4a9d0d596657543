#pragma once

#include "shell/featureservices.h"

#include <QString>

class QWidget;

// The question of a login around the new school year (1 September, give or take 17 days): the
// PC's class is no longer among the teacher's classes, so it may have passed to another teacher.
// Asked at most three times a year per class and teacher; a yes opens the class choice, whose
// class becomes the PC's class.
class SchoolYearQuestion
{
public:
    // panel: what the question is modal over.
    SchoolYearQuestion(const FeatureServices &services, QWidget *panel) : mServices(services), mPanel(panel)
    {
    }

    // After a login, with the PC's class (its number and name).
    void askAfterLogin(int classId, const QString &className);

private:
    FeatureServices mServices;
    QWidget *mPanel;
};
