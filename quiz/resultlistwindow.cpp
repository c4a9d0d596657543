#include "quiz/resultlistwindow.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/griditem.h"
#include "quiz/gridwidget.h"
#include "quiz/lineitem.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

const QString kDefaultStudentPicture = QStringLiteral(":/images/student_default.png");
const QColor kRightTitleColor(164, 250, 3);
const QColor kPlainTitleColor(240, 240, 240);

QString titleStyle(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(color.name());
}

} // namespace

ResultListWindow::ResultListWindow(const StudentData &roster, bool withCloseButton, QWidget *parent)
    : BaseWindow(parent), mRoster(roster)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(560), scaledInt(750));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    mTitleLabel = new ILabel(this);
    mTitleLabel->setObjectName(QStringLiteral("title"));
    mTitleLabel->setBaseGeometry(scaledInt(230), scaledInt(5), scaledInt(100), scaledInt(40));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(15));
    mTitleLabel->setBaseFont(font);
    mTitleLabel->setAlignment(Qt::AlignCenter);
    mTitleLabel->setStyleSheet(titleStyle(kPlainTitleColor));

    if (withCloseButton) {
        auto *close = new ILabel(this);
        close->setObjectName(QStringLiteral("closeButton"));
        KeyboardUse::markCancel(close);
        close->setBaseGeometry(scaledInt(525), scaledInt(10), scaledInt(20), scaledInt(20));
        close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
        close->setScaledContents(true);
        connect(close, &ILabel::clicked, this, &QWidget::close);
    }

    mGrid = new GridWidget(this);
    mGrid->setObjectName(QStringLiteral("grid"));
    mGrid->setBaseGeometry(scaledInt(10), scaledInt(50), scaledInt(540), scaledInt(690));
    mGrid->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128)"));

    // Nobody moves the list after it opens: it comes up in the middle of the screen.
    QRect area(0, 0, scaledInt(560), scaledInt(750));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        area.moveCenter(screen->availableGeometry().center());
    setBaseGeometry(area.x(), area.y(), area.width(), area.height());
}

QString ResultListWindow::answerTitle(const QString &answer)
{
    if (answer == AnswerStatistics::kNoAnswer)
        return QStringLiteral("未答");
    if (answer == AnswerStatistics::kOther)
        return QStringLiteral("其他");
    if (answer == QLatin1String("Y"))
        return QStringLiteral("对");
    if (answer == QLatin1String("N"))
        return QStringLiteral("错");
    return answer;
}

void ResultListWindow::setAnswerStudents(const QString &answer, const AnswerStatistics &statistics)
{
    mTitleLabel->setStyleSheet(
        titleStyle(answer == statistics.rightAnswer ? kRightTitleColor : kPlainTitleColor));
    mTitleLabel->setText(answerTitle(answer));
    mGrid->clear();

    QList<AnswerEntry> entries;
    const auto group = statistics.groups.constFind(answer);
    if (group != statistics.groups.cend()) {
        entries = group.value();
    } else {
        for (const AnswerEntry &entry : statistics.answers) {
            if (entry.answer == answer)
                entries.append(entry);
        }
    }

    if (Settings::instance()->displayStudentImage()) {
        // A window that showed name rows before keeps their two columns.
        for (const AnswerEntry &entry : qAsConst(entries))
            addPhotoCell(entry.sid, mRoster.nameBySid(entry.sid));
    } else {
        mGrid->setColumnCount(2);
        for (const AnswerEntry &entry : qAsConst(entries))
            mGrid->addItem(new LineItem(mRoster.nameBySid(entry.sid)), scaledInt(270), scaledInt(40));
    }
    showAnimation();
}

void ResultListWindow::setStudents(const QString &title, const QList<Student> &students)
{
    mTitleLabel->setTextFormat(Qt::PlainText);
    mTitleLabel->setText(title);
    mGrid->clear();
    for (const Student &student : students)
        addPhotoCell(student.sid, student.empName);
}

void ResultListWindow::addPhotoCell(int sid, const QString &name)
{
    PixmapCache *cache = PixmapCache::instance();
    const QString path = mRoster.imagePathBySid(sid);
    const QPixmap *picture = cache->get(path, kDefaultStudentPicture);
    auto *cell = new GridItem(name, picture ? *picture : QPixmap());
    mGrid->addItem(cell, scaledInt(127), scaledInt(189));
    // A photo that takes longer to decode replaces the default picture once it is there.
    cache->whenDecoded(path, cell, [cell](const QPixmap &photo) { cell->setPicture(photo); });
}

void ResultListWindow::resizeEvent(QResizeEvent *event)
{
    BaseWindow::resizeEvent(event);
    const float sx = float(width()) / float(scaledInt(560));
    const float sy = float(height()) / float(scaledInt(750));
    if (auto *bg = findChild<ILabel *>(QStringLiteral("bg"), Qt::FindDirectChildrenOnly))
        bg->scale(sx, sy);
    mGrid->scale(sx, sy);
    mTitleLabel->scale(sx, sy);
}
