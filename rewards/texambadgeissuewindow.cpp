/*
 * Turns the answers of a class test into one badge award for the students who reach a threshold.
 * Changing the criterion or its number runs recompute(), which rebuilds the list of qualifying
 * students and brings the description and the select button in line with it. That button opens a
 * picker in a window of its own; its choice comes back to onBadgeSelected(), which sends the award
 * to the current list. The outcome arrives later as a signal and decides whether the window
 * closes. The list is shared by these steps, so an open picker must not survive a change to it.
 */
#include "rewards/texambadgeissuewindow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/compositorshape.h"
#include "foundation/keyboarduse.h"
#include "foundation/menualiasmap.h"
#include "foundation/mymenu.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/shadowwindow.h"
#include "foundation/student.h"
#include "foundation/studentdata.h"
#include "foundation/textspeaker.h"
#include "rewards/badgeselector.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

// The badge picker and the detail step that opens below it, in design units.
constexpr int kExamPickerHeight = 410;
constexpr int kExamPickerDetailHeight = 220;

QString examBadgeWord()
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

// Font 20, #333333, grey while disabled: the radio buttons, spin boxes and labels of a row.
QString rowStyle(const QString &type)
{
    // Both %1 are filled by the first arg(), so the one type name serves the normal and the
    // disabled rule.
    return QStringLiteral("%1 { font-size: %2px; font-family: Microsoft YaHei; color: #333333; }"
                          "%1:disabled { color: gray; }")
        .arg(type)
        .arg(scaledFontPixelSize(20));
}

// px is a finished pixel size and is used as given; only the corner radius is scaled here.
QString descriptionStyle(int px)
{
    return QStringLiteral("QLabel { border: 1px dashed gray; border-radius: %1px; "
                          "font-size: %2px; font-family: Microsoft YaHei; color: #333333; }")
        .arg(scaledInt(4))
        .arg(px);
}

// Two long names and the count outgrow the label at the design size: the text shrinks (to 60 %
// at most) rather than lose the count at its end.
void setExamDescription(QLabel *label, const QString &html)
{
    // At a scale of 1, a 220 pixel label has 220 - 2 - 8 = 210 pixels of room, and the sizes run
    // from 20 down to 12. Sizes 20 to 13 are measured; 12 is taken unmeasured when none of them
    // fits, so a very long text can still be cut off.
    const int designPx = scaledFontPixelSize(20);
    const int smallest = qMax(1, designPx * 6 / 10);
    // Measured without its tags, which take no room on the label.
    const QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    label->setStyleSheet(descriptionStyle(designPx));
    // Applies the style sheet now, so that font() returns the family the text will be drawn in.
    // Otherwise the widths would be those of another font.
    label->ensurePolished();
    QFont font = label->font();
    // The border and a little air on either side.
    const int room = label->width() - 2 - scaledInt(8);
    int px = designPx;
    for (; px > smallest; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(plain) <= room)
            break;
    }
    if (px != designPx)
        label->setStyleSheet(descriptionStyle(px));
    label->setText(html);
}

} // namespace

// Brings the paper's questions into the qualifier's common form, so that from here on both kinds
// of test share one path and differ only in the mode number.
TExamBadgeIssueWindow::TExamBadgeIssueWindow(const FeatureServices &services,
                                             QList<ExamPaperQuestion> questions,
                                             QList<ExamRecordQuestion> answers, QWidget *parent)
    : TExamBadgeIssueWindow(services, 0, ExamBadgeQualifier::fromPaper(questions), answers, parent)
{
}

TExamBadgeIssueWindow::TExamBadgeIssueWindow(const FeatureServices &services, QList<TikuQuestion> questions,
                                             QList<ExamRecordQuestion> answers, QWidget *parent)
    : TExamBadgeIssueWindow(services, 1, ExamBadgeQualifier::fromQuestionBank(questions), answers, parent)
{
}

// The shared constructor. buildLayout() already computes the first list of students, so the
// services and the qualifier have to be set in the initialiser list before it runs.
TExamBadgeIssueWindow::TExamBadgeIssueWindow(const FeatureServices &services, int mode,
                                             const QList<ExamBadgeQualifier::Question> &questions,
                                             const QList<ExamRecordQuestion> &answers, QWidget *parent)
    : QWidget(parent), mServices(services), mMode(mode), mQualifier(questions, answers),
      mAward(this, *services.platform.badges(), *services.platform.badgeHistory(),
             *services.platform.timetable())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Closing is also deleting: code that holds this window should expect its pointer to die after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    // Leaves the corners outside the panel's rounded edge clear instead of filled.
    setAttribute(Qt::WA_TranslucentBackground);
    buildLayout();

    PlatMgr *mgr = &mServices.platform;
    connect(&mAward.flow(), &AwardFlow::award_result, this, &TExamBadgeIssueWindow::onBadgeIssueResult);
    connect(mgr, &PlatMgr::logout_platform, this, &TExamBadgeIssueWindow::onLogout);
}

// A pending award is only logged, not called back. The picker's window has no parent, so Qt would
// not remove it along with this one; it is closed by hand if it still exists.
TExamBadgeIssueWindow::~TExamBadgeIssueWindow()
{
    if (mAward.pending())
        qInfo() << "TExamBadgeIssueWindow: closed while its award waits for the platform";
    // The picker chooses for this window only.
    if (mPickerWindow)
        mPickerWindow->close();
}

void TExamBadgeIssueWindow::buildLayout()
{
    setFixedSize(scaledSize(QSize(520, 290)));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    // Needed for a plain child QWidget to paint the background from its style sheet.
    panel->setAttribute(Qt::WA_StyledBackground);
    // The #panel selector keeps the white background and the rounding off the controls inside.
    panel->setStyleSheet(
        QStringLiteral("#panel { background-color: white; border-radius: %1px; }").arg(scaledInt(10)));
    CompositorShape::keepCutToPanel(this, panel, scaledInt(10));
    panel->setGeometry(rect());

    const QString word = examBadgeWord();
    auto *title = new QLabel(QStringLiteral("颁发%1").arg(word), panel);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("QLabel { font-size: %1px; font-family: Microsoft YaHei; color: black; }")
            .arg(scaledFontPixelSize(24)));
    title->setGeometry(scaledRect(QRect(5, 0, 150, 50)));

    auto *closeButton = new QToolButton(panel);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    KeyboardUse::markCancel(closeButton);
    closeButton->setAutoRaise(true);
    closeButton->setIcon(QIcon(QStringLiteral(":/timages/ic_close_gray.png")));
    closeButton->setIconSize(scaledSize(QSize(22, 22)));
    closeButton->setStyleSheet(QStringLiteral("border: none; background-color: transparent;"));
    closeButton->setGeometry(scaledRect(QRect(488, 10, 22, 22)));
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    // One criterion per row: the radio button, the threshold, its unit and who qualifies.
    struct Row
    {
        // The names are object names: recompute() and the connections below find the controls by
        // them and use the result without a null check, so they must be changed together.
        const char *button;
        QString text;
        int buttonWidth;
        const char *spin;
        QString unit;
        const char *desc;
        int y;
    };
    const Row rows[] = {
        {"btnByPoint", QStringLiteral("测验得分>="), 140, "spinPoint", QStringLiteral("分"), "labelPointDesc",
         60},
        {"btnByCount", QStringLiteral("答对题目数>="), 160, "spinCount", QStringLiteral("个"),
         "labelCountDesc", 110},
    };
    for (const Row &row : rows) {
        auto *radio = new QRadioButton(row.text, panel);
        radio->setObjectName(QLatin1String(row.button));
        radio->setStyleSheet(rowStyle(QStringLiteral("QRadioButton")));
        radio->setGeometry(scaledRect(QRect(20, row.y, row.buttonWidth, 40)));

        // The spin box follows the button's width: 20 + 140 + 5 = 165 in the first row, 20 + 160 +
        // 5 = 185 in the second.
        const int spinX = 20 + row.buttonWidth + 5;
        auto *spin = new QSpinBox(panel);
        spin->setObjectName(QLatin1String(row.spin));
        // Holds for typed numbers as well, so a threshold is from 1 to 99. The change signals are
        // connected after the loop, so setting the start value does not call recompute() while the
        // second row is still missing.
        spin->setRange(1, 99);
        spin->setValue(1);
        spin->setStyleSheet(rowStyle(QStringLiteral("QSpinBox")));
        spin->setGeometry(scaledRect(QRect(spinX, row.y, 60, 40)));

        auto *unit = new QLabel(row.unit, panel);
        unit->setStyleSheet(rowStyle(QStringLiteral("QLabel")));
        unit->setGeometry(scaledRect(QRect(spinX + 62, row.y, 40, 40)));

        auto *desc = new QLabel(panel);
        desc->setObjectName(QLatin1String(row.desc));
        desc->setTextFormat(Qt::RichText);
        desc->setStyleSheet(descriptionStyle(scaledFontPixelSize(20)));
        desc->setGeometry(scaledRect(QRect(280, row.y, 220, 40)));
        // Both start hidden; recompute() shows the one that belongs to the chosen criterion.
        desc->hide();
    }

    auto *select = new QPushButton(QStringLiteral("选择%1").arg(word), panel);
    select->setObjectName(QStringLiteral("btnSelectBadge"));
    select->setGeometry(scaledRect(QRect(130, 200, 260, 40)));
    select->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background-color: rgb(255, 115, 79); "
                       "border-radius: %1px; font-size: %2px; font-family: Microsoft YaHei; }"
                       "QPushButton:pressed { background-color: rgb(200, 115, 79); }"
                       "QPushButton:disabled { background-color: #cccccc; }")
            .arg(scaledInt(20))
            .arg(scaledFontPixelSize(24)));
    connect(select, &QPushButton::clicked, this, &TExamBadgeIssueWindow::onSelectBadge);

    auto *byPoint = findChild<QRadioButton *>(QStringLiteral("btnByPoint"));
    auto *byCount = findChild<QRadioButton *>(QStringLiteral("btnByCount"));
    connect(byPoint, &QRadioButton::toggled, this, &TExamBadgeIssueWindow::onByPointChecked);
    connect(byCount, &QRadioButton::toggled, this, &TExamBadgeIssueWindow::onByCountChecked);
    connect(findChild<QSpinBox *>(QStringLiteral("spinPoint")), qOverload<int>(&QSpinBox::valueChanged), this,
            &TExamBadgeIssueWindow::onMinPointChanged);
    connect(findChild<QSpinBox *>(QStringLiteral("spinCount")), qOverload<int>(&QSpinBox::valueChanged), this,
            &TExamBadgeIssueWindow::onMinCountChanged);
    // Comes after the connections because it emits toggled and so runs recompute(). The two radio
    // buttons share a parent, which makes Qt keep them exclusive.
    byPoint->setChecked(true);
    recompute();
}

// Brings everything that depends on the criterion up to date, in an order that matters: the old
// picker goes first, then the list changes, then the description and the button follow the new
// list.
void TExamBadgeIssueWindow::recompute()
{
    const bool byPoint = findChild<QRadioButton *>(QStringLiteral("btnByPoint"))->isChecked();
    auto *spinPoint = findChild<QSpinBox *>(QStringLiteral("spinPoint"));
    auto *spinCount = findChild<QSpinBox *>(QStringLiteral("spinCount"));
    spinPoint->setEnabled(byPoint);
    spinCount->setEnabled(!byPoint);
    // An open picker names the students who qualified when it opened: it must not award to others.
    if (mPickerWindow)
        mPickerWindow->close();
    // onBadgeSelected() awards to this list, not to the one the picker was opened with, so it is
    // replaced only once the picker is closed.
    mQualifying = byPoint ? mQualifier.qualifying(ExamBadgeQualifier::ByPoint, spinPoint->value())
                          : mQualifier.qualifying(ExamBadgeQualifier::ByCount, spinCount->value());

    auto *pointDesc = findChild<QLabel *>(QStringLiteral("labelPointDesc"));
    auto *countDesc = findChild<QLabel *>(QStringLiteral("labelCountDesc"));
    QLabel *shown = byPoint ? pointDesc : countDesc;
    (byPoint ? countDesc : pointDesc)->hide();
    // Can be measured while still hidden, since the label's geometry was fixed in buildLayout().
    setExamDescription(shown, ExamBadgeQualifier::description(mServices.studentData, mQualifying));
    shown->show();

    findChild<QPushButton *>(QStringLiteral("btnSelectBadge"))->setEnabled(!mQualifying.isEmpty());
}

void TExamBadgeIssueWindow::onSelectBadge()
{
    // The button is disabled for an empty list, but this slot is public and can be called without
    // it.
    if (mQualifying.isEmpty())
        return;
    // One picker at a time: a second press starts over with whoever qualifies now.
    if (mPickerWindow)
        mPickerWindow->close();
    auto *window = new ShadowWindow(nullptr);
    window->setObjectName(QStringLiteral("examBadgePickerWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *picker = new BadgeSelector(mServices, mQualifying, nullptr);
    window->setContentWidget(picker);
    picker->setOffset(0, 0);
    // If the picker is destroyed first, its frame closes too and no empty window stays behind.
    connect(picker, &QObject::destroyed, window, &QWidget::close);
    // The height includes the detail step from the start: at a scale of 1 it is 410 + 220 + 20 =
    // 650 pixels.
    window->resize(picker->width() + 20,
                   scaledInt(kExamPickerHeight) + scaledInt(kExamPickerDetailHeight) + 20);
    connect(picker, &BadgeSelector::badge_selected, this, &TExamBadgeIssueWindow::onBadgeSelected);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The area may not begin at 0, for instance beside a taskbar, so its origin is added: with
        // x 60, width 1860 and a window of 620, the left edge is 60 + 620 = 680.
        window->move(area.x() + (area.width() - window->width()) / 2,
                     area.y() + (area.height() - window->height()) / 2);
    }
    // A QPointer, so it becomes null by itself once the window is deleted.
    mPickerWindow = window;
    picker->showAnimation();
    window->show();
}

void TExamBadgeIssueWindow::onBadgeSelected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount)
{
    Q_UNUSED(ptSrc)
    if (mQualifying.isEmpty())
        return;
    QStringList sids;
    QStringList names;
    // Each qualifying id is sent, even if the roster no longer knows the student; such a student
    // is merely left out of the spoken names.
    for (const int sid : qAsConst(mQualifying)) {
        sids << QString::number(sid);
        Student student;
        if (mServices.studentData.findBySid(sid, student))
            names << student.empName;
    }
    // Ids 3, 7 and 12 become "3,7,12". AwardFlow splits at the same comma when it looks for an
    // award in the history.
    const QString studentIds = sids.join(QLatin1Char(','));
    // Said once the platform has made the award, never for one it refused.
    const QString sentence = AwardFlow::briefSentence(mServices.settings, res, names, badgeCount);
    qInfo().noquote() << "TExamBadgeIssueWindow: badge" << badge.id << "x" << badgeCount << "to"
                      << studentIds;

    // Returns without the result; the window stays open until onBadgeIssueResult() hears the
    // outcome.
    mAward.send(studentIds, badge, res, badgeCount, sentence);
}

// Switching the criterion makes both radio buttons emit toggled. Acting only on the one turned on
// gives a single recompute() per switch.
void TExamBadgeIssueWindow::onByPointChecked(bool checked)
{
    if (checked)
        recompute();
}

void TExamBadgeIssueWindow::onMinPointChanged(int value)
{
    // recompute() reads the spin boxes itself. Typing 45 can report 4 on the way, and each such
    // step closes an open picker.
    Q_UNUSED(value)
    recompute();
}

void TExamBadgeIssueWindow::onByCountChecked(bool checked)
{
    if (checked)
        recompute();
}

void TExamBadgeIssueWindow::onMinCountChanged(int value)
{
    Q_UNUSED(value)
    recompute();
}

void TExamBadgeIssueWindow::onBadgeIssueResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                                               const QString &sentence)
{
    qInfo().noquote() << "TExamBadgeIssueWindow::onBadgeIssueResult code: " + QString::number(code) + " " +
                             msg;
    // True means this window is done. close() also starts its deletion, so nothing should follow
    // it here.
    if (mAward.show(outcome, msg, sentence))
        close();
}

void TExamBadgeIssueWindow::onLogout()
{
    // A session that ended answers no award; the modal dialog would otherwise stay over the
    // login window for good.
    qInfo() << "TExamBadgeIssueWindow: the session ended";
    // Before close(), so that the award is let go while the window is still whole.
    mAward.drop();
    close();
}
