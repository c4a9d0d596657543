#pragma once

#include "shell/featureservices.h"

#include <QMainWindow>
#include <QString>
#include <QUrl>

class ExamPreviewBridge;
class QProgressBar;
class WebPageView;

// A plain main window showing one page of the school platform (a question-bank paper, or the
// automatic paper composition) logged in with the teacher's platform session: the cloud client's
// cookies for the address go to the page's cookie store before the page loads, half a second
// after the window is made. A progress line above the page follows the loading. The page may
// call Done() on its web channel object "bridge" to close the window. Deleted on close.
//
// The web engine is loaded with the first window; without it the window says so instead of
// showing the page.
class ExamPreviewer : public QMainWindow
{
    Q_OBJECT
public:
    ExamPreviewer(const FeatureServices &services, const QString &title, const QString &url,
                  QWidget *parent = nullptr);
    ~ExamPreviewer() override;

    QString url() const { return mUrl; }
    // The page, null when the web engine could not be loaded.
    WebPageView *page() const { return mView; }

public Q_SLOTS:
    void Done();

private Q_SLOTS:
    void registerDone();
    void onLoadFinished(bool ok);
    void delayLoad();

private:
    FeatureServices mServices;
    QString mUrl;
    QProgressBar *mProgressBar = nullptr;
    WebPageView *mView = nullptr;
    ExamPreviewBridge *mBridge = nullptr;
};
