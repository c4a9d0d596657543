#pragma once

#include "cloud/tikuexam.h"

#include <QAbstractItemModel>
#include <QList>

// The table of question-bank papers in the paper list: number, title, units, basic facts,
// author, creation time, and the two actions "预览" and "开始测验". Each row also carries the
// paper's id (user role + 1) and its page address (user role + 2).
class ExamItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kPreviewColumn = 6;
    static constexpr int kStartColumn = 7;
    static constexpr int kIdRole = Qt::UserRole + 1;
    static constexpr int kUrlRole = Qt::UserRole + 2;
    static constexpr int kRowHeight = 85;

    explicit ExamItemModel(QObject *parent = nullptr);
    ~ExamItemModel() override;

    void setExams(const QList<TikuExam> &exams);
    const QList<TikuExam> &exams() const { return mExams; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A duration in seconds as "2分", "1分30秒", "45秒"; empty for 0.
    static QString durationText(int totalTime);
    // The designed width of a column (before scaling), as the table sets it.
    static int columnWidth(int column);

private:
    QList<TikuExam> mExams;
};
