#pragma once

#include "shell/featureservices.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>

class CourseWare;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// "课件浏览": the teacher's courseware tree as the cloud client keeps it, a snapshot taken when the
// window opens. One click opens a downloaded file or toggles a folder; clicks on one node within
// 2 s of the last one taken are the same tap. The download state of shown files follows the downloader while the window
// is open. The panel opens it beside itself and hides when the inactivity timer fires.
class MyCourseWare : public QDialog
{
    Q_OBJECT
public:
    explicit MyCourseWare(const FeatureServices &services, QWidget *parent = nullptr);
    ~MyCourseWare() override;

    // Fires 10 s after the last click, selection, expansion or collapse, and again every 10 s;
    // the window itself does nothing then.
    QTimer *inactivityTimer() const { return mInactivityTimer; }
    QTreeWidget *treeWidget() const { return mTree; }

    // What a click on a downloaded file does (GUI thread): the open gate asked first (refused, it
    // told the teacher why), then the file opened without waiting. False when the file cannot be
    // opened this way (it would run as a program).
    static bool openFile(OpenGate &gate, const QString &path);

public Q_SLOTS:
    void updateTimer();
    void updateScrollHint();
    void collapseItems(QTreeWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onItemClicked(QTreeWidgetItem *item);
    void showTip(const QString &text);
    void buildForm();
    void fill(CourseWare *node, QTreeWidgetItem *item);
    void logScrollBar();

    OpenGate &mGate;
    QWidget *mFormWidget = nullptr;
    QVBoxLayout *mFormLayout = nullptr;
    QLabel *mUpHint = nullptr;
    QTreeWidget *mTree = nullptr;
    QLabel *mDownHint = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    QTimer *mInactivityTimer = nullptr;
    // Every node this window pointed at one of its items: on close each is let go again, also
    // nodes that a later list took out of the tree while the window was open.
    QList<QPair<QPointer<CourseWare>, QTreeWidgetItem *>> mShown;
};
