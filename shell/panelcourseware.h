#pragma once

#include "shell/featureservices.h"

#include <QPointer>

class CoursewareTreeRequest;
class QWidget;
class TMainWindow;

// The panel's courseware feature: the teacher's courseware tree asked of the platform, and the
// browser opened on it beside the panel, at the second tile; kept while it is open, closed when
// the panel hides or the teacher logs out.
class PanelCourseware
{
public:
    PanelCourseware(TMainWindow &panel, const FeatureServices &services);

    // The browser while it is open (a child of the panel).
    QWidget *window() const { return mWindow; }
    // Closes an open browser, else asks for the tree once a teacher is logged in.
    void toggle();
    // Closes and forgets the browser; true if one was open. With cleanUp the local courseware
    // files that the teacher's tree no longer lists are removed too.
    bool close(bool cleanUp = false);
    // The tree arrived: the browser opens on it.
    void openBrowser();
    // The tree could not be had.
    void tellFailure();

private:
    TMainWindow &mPanel;
    FeatureServices mServices;
    CoursewareTreeRequest *mTree;
    QPointer<QWidget> mWindow;
};
