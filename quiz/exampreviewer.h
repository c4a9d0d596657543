#pragma once

#include "courseware/webpagewindow.h"
#include "shell/featureservices.h"

#include <QString>

// A plain window showing one page of the school platform (a question-bank paper, or the
// automatic paper composition) logged in with the teacher's platform session: the cloud client's
// cookies for the address go to the page's cookie store before the page loads, half a second
// after the window is made. A progress line above the page follows the loading. The page may
// call Done() on its web channel object "bridge" (nothing else) to close the window. Deleted on
// close.
//
// The page shows in a viewer program with the network of its own, which ends with the window (see
// WebPageWindow); without it the window says so instead of showing the page.
class ExamPreviewer : public WebPageWindow
{
    Q_OBJECT
public:
    ExamPreviewer(const FeatureServices &services, const QString &title, const QString &url,
                  QWidget *parent = nullptr);

    QString url() const { return mUrl; }

public Q_SLOTS:
    void Done();

private:
    void delayLoad();

    QString mUrl;
};
