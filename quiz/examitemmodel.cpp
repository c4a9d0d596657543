/*
 * Serves a list of question-bank papers to a table view as a flat, read-only model. setExams()
 * swaps in the whole list under a model reset, and data() then answers for each cell its text,
 * look and size, and for any cell of a row the paper's id and page address through the two user
 * roles. One array of column facts is shared by the cells, the header and columnWidth(), so a
 * column is changed in one place.
 */
#include "quiz/examitemmodel.h"

#include "foundation/scale.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QSize>

namespace {

// Per column: header, designed width of the table column, width of the size hint, alignment.
struct ExamColumn
{
    const char *header;
    int width;
    int hintWidth;
    Qt::Alignment alignment;
};

// Indexed directly by column number, so the order must match the cases of examCellText() and the
// constants for the preview (6) and start (7) columns.
const ExamColumn kExamColumns[ExamItemModel::kColumns] = {
    {"序号", 110, 110, Qt::AlignCenter},
    {"标题", 260, 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"单元", 210, 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"基本信息", 220, 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"作者", 120, 100, Qt::AlignCenter},
    {"创建时间", 160, 160, Qt::AlignCenter},
    {"操作", 80, 100, Qt::AlignCenter},
    {"", 100, 100, Qt::AlignCenter},
};

QFont examTableFont()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(scaledFontPointSize(15));
    return font;
}

QString examCellText(const TikuExam &exam, int row, int column)
{
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return exam.title;
    case 2:
        // A paper without unit names counts as covering all units.
        return exam.unitNames.isEmpty() ? QStringLiteral("全部") : exam.unitNames.join(QLatin1Char(','));
    // The line break makes this a two-line cell, for which the row height has to leave room.
    case 3:
        return QStringLiteral("总题数:%1,总分:%2分\n总时长:%3")
            .arg(exam.totalSize)
            .arg(exam.totalScore)
            .arg(ExamItemModel::durationText(exam.totalTime));
    case 4:
        return exam.author;
    case 5:
        return exam.createTime;
    case ExamItemModel::kPreviewColumn:
        return QStringLiteral("预览");
    case ExamItemModel::kStartColumn:
        return QStringLiteral("开始测验");
    default:
        return QString();
    }
}

} // namespace

ExamItemModel::ExamItemModel(QObject *parent) : QAbstractItemModel(parent) {}

ExamItemModel::~ExamItemModel() = default;

void ExamItemModel::setExams(const QList<TikuExam> &exams)
{
    // The reset makes attached views drop their old indexes and ask for everything again, so the
    // number of rows may change freely.
    beginResetModel();
    mExams = exams;
    endResetModel();
}

QModelIndex ExamItemModel::index(int row, int column, const QModelIndex &) const
{
    // The row's upper end is not tested here; data() tests it against the current list.
    if (row < 0 || column < 0 || column >= kColumns)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ExamItemModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int ExamItemModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children, so only the invalid root index has rows; otherwise the table would
    // look like a tree.
    return parent.isValid() ? 0 : mExams.size();
}

int ExamItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ExamItemModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a shorter list came in gets an empty value rather than a read past
    // the end.
    if (!index.isValid() || index.row() >= mExams.size() || index.column() >= kColumns)
        return QVariant();
    const TikuExam &exam = mExams.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return examCellText(exam, index.row(), column);
    case Qt::FontRole:
        return examTableFont();
    case Qt::TextAlignmentRole:
        // Sent as a plain int, the form in which Qt's views read an alignment from a QVariant.
        return int(kExamColumns[column].alignment);
    case Qt::ForegroundRole:
        if (column == kPreviewColumn)
            return QColor(0xFE, 0x33, 0x33);
        if (column == kStartColumn)
            return QColor(0x00, 0xBA, 0x7C);
        return QColor(0x33, 0x33, 0x33);
    case Qt::SizeHintRole:
        return QSize(scaledInt(kExamColumns[column].hintWidth), scaledInt(kRowHeight));
    case kIdRole:
        return exam.id;
    case kUrlRole:
        return exam.tikuExamUrl;
    default:
        return QVariant();
    }
}

QVariant ExamItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers get nothing; the sections are the columns alone.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(kExamColumns[section].header);
    case Qt::FontRole:
        return examTableFont();
    case Qt::TextAlignmentRole:
        return int(kExamColumns[section].alignment);
    case Qt::ForegroundRole:
        return QColor(0x99, 0x99, 0x99);
    case Qt::BackgroundRole:
        return QBrush(Qt::white);
    case Qt::SizeHintRole:
        return QSize(scaledInt(kExamColumns[section].hintWidth), scaledInt(60));
    default:
        return QVariant();
    }
}

QString ExamItemModel::durationText(int totalTime)
{
    // Zero parts are left out and minutes are not turned into hours: 90 gives "1分30秒", 120 gives
    // "2分", 3600 gives "60分".
    QString text;
    if (totalTime / 60 > 0)
        text += QString::number(totalTime / 60) + QStringLiteral("分");
    if (totalTime % 60 > 0)
        text += QString::number(totalTime % 60) + QStringLiteral("秒");
    return text;
}

int ExamItemModel::columnWidth(int column)
{
    return column >= 0 && column < kColumns ? kExamColumns[column].width : 0;
}
