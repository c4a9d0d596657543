#pragma once

#include "foundation/shadowwindow.h"
#include "quiz/examlistflow.h"
#include "shell/featureservices.h"

#include <QModelIndex>
#include <QString>

class ExamItemModel;
class ExamProcessor;
class ProgressDialog;
class QComboBox;
class QPushButton;
class QTableView;
class QWidget;

// "试卷列表": the teacher finds a paper of the cloud question bank by source, subject, grade
// level, textbook, unit and tag, previews it or the platform's automatic paper composition in a
// web window, and starts a class test on it. Starting fetches the paper's questions when the list
// did not bring them and the class's earlier answering of it, then hands both to a new
// `ExamProcessor` and closes the list. The filter lists come from the cloud client, which keeps
// them: only the first opening asks for them. Deleted on close.
class ExamListWindow : public ShadowWindow
{
    Q_OBJECT
public:
    explicit ExamListWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~ExamListWindow() override;

    // "三年级" for a class named "三(2)班" (grades one to six); empty when the name is not of
    // that form.
    static QString levelOfClassName(const QString &className);
    // The question-bank test started last, while it runs. Starting another one ends it first
    // (as its bar's close icon does), so that two tests never share the station.
    static ExamProcessor *runningExam();

    // Requests to the platform still waiting for their answers.
    int pendingRequests() const;

public Q_SLOTS:
    void onBtnQueryClicked();
    void onBtnExpandClicked();
    void onBtnNewClicked();
    void onTableViewClicked(const QModelIndex &index);
    void onSubjectIndexChanged(int index);
    void onLevelIndexChanged(int index);
    void onTextbookIndexChanged(int index);

private:
    enum class FilterCombo { Subject, Level, Tag };

    QWidget *buildFirstRow(QWidget *parent);
    QWidget *buildSecondRow(QWidget *parent);
    QComboBox *addCombo(QWidget *row, const QString &label, const QString &name, int x, int y);
    QPushButton *addGreenButton(QWidget *row, const QString &text, int x, int y);
    void buildTable(QWidget *parent);
    void fillFilterCombo(FilterCombo which);
    void onPendingChanged(int count);
    void onFiltersArrived();
    void onTextbooksArrived();
    void onExamsArrived();
    void onExamReady(const TikuExam &exam, const ExamRecord &record);
    void showWarning(const QString &text);
    void startPreview(const QModelIndex &index);
    void startExam(const QModelIndex &index);

    FeatureServices mServices;
    int mSelectedRow = -1;
    ProgressDialog *mProgressDialog = nullptr;
    // Asks the platform and hears its answers; the window shows what it says.
    ExamListFlow mFlow;

    QComboBox *mUnitCombo = nullptr;
    QComboBox *mTagCombo = nullptr;
    QComboBox *mTypeCombo = nullptr;
    QComboBox *mSubjectCombo = nullptr;
    QComboBox *mLevelCombo = nullptr;
    QComboBox *mTextbookCombo = nullptr;
    QPushButton *mBtnExpand = nullptr;
    QPushButton *mBtnExpand2 = nullptr;
    QWidget *mLine2 = nullptr;
    QTableView *mTable = nullptr;
    ExamItemModel *mModel = nullptr;
};
