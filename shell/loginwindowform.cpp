/*
 * Builds the login form as one tree of Qt widgets below the caller's parent and leaves plain
 * pointers to them in the members. setupUi works from the outside in, because a widget needs its
 * parent first: form, title bar and tab area, then the account frame, the QR frame and the class
 * configuration boxes. Positions are design pixels relative to the direct parent, and
 * loginFormWidget scales them; the style helpers scale their font sizes themselves. Nothing is
 * hidden, checked or connected by setupUi itself, so the window decides which parts show and what
 * they do.
 */
#include "shell/loginwindowform.h"

#include "foundation/labelfit.h"
#include "foundation/progressbar.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "shell/greencombostyle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Makes a widget of type W that its Qt parent owns and places it by a design rectangle. Pass
// unscaled coordinates, since the scaling happens here and a value scaled beforehand would be
// scaled twice. A null name leaves the object name empty, as for the use-time panel.
template <typename W> W *loginFormWidget(QWidget *parent, const char *name, const QRect &designed)
{
    auto *w = new W(parent);
    if (name)
        w->setObjectName(QLatin1String(name));
    // A 1-pixel separator must not scale away on a small screen.
    QRect r = scaledRect(designed);
    // Only a side that came out below 1 changes: a 360 x 1 line whose height scales to 0 gets
    // height 1 and keeps its position.
    r.setWidth(qMax(1, r.width()));
    r.setHeight(qMax(1, r.height()));
    w->setGeometry(r);
    return w;
}

// The rules after the first have equal weight where they set the same property, so the later one
// wins: a tab that is both checked and disabled is drawn in the disabled grey.
QString loginFormTabStyle()
{
    return QStringLiteral("QPushButton { border:none; background:transparent; color:#999999;"
                          " font-family:Microsoft YaHei; font-size:%1px; }"
                          "QPushButton:checked { color:#2EB4A2; }"
                          "QPushButton:focus { text-decoration:underline; }"
                          "QPushButton:disabled { color:#CCCCCC; }")
        .arg(scaledFontPixelSize(18));
}

// `px` is a design size and is scaled here. The colour fills %1 first and the size then fills %2,
// so the colour text must not contain a place marker of its own.
QString loginFormLabelStyle(int px, const char *color)
{
    return QStringLiteral("QLabel { background:transparent; color:%1; font-family:Microsoft YaHei;"
                          " font-size:%2px; }")
        .arg(QLatin1String(color))
        .arg(scaledFontPixelSize(px));
}

// The radius of 22 is half the 44 design pixels of the login and confirm buttons, which gives them
// round ends. The disabled rule stands last so that its background wins over the pressed one.
QString loginFormGreenButtonStyle()
{
    return QStringLiteral(
               "QPushButton { border:none; border-radius:%1px; background-color:#00BA7C; color:white;"
               " font-family:Microsoft YaHei; font-size:%2px; }"
               "QPushButton:pressed { background-color:#00A06A; }"
               "QPushButton:focus { border:3px solid #00664A; }"
               "QPushButton:disabled { background-color:#8FD9BF; }")
        .arg(scaledInt(22))
        .arg(scaledFontPixelSize(18));
}

QPushButton *loginFormIconButton(QWidget *parent, const char *name, const QRect &designed, const char *icon)
{
    auto *b = loginFormWidget<QPushButton>(parent, name, designed);
    b->setIcon(QIcon(QLatin1String(icon))); // own picture
    // Reads the size that loginFormWidget has just set, so it must come after that call. The
    // product is taken before the division: a 40 x 30 button becomes 120 x 90 and then 30 x 23,
    // while 3 / 4 on its own would be 0 in integers.
    b->setIconSize(b->size() * 3 / 4);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { border:none; background:transparent; }"
                                    "QPushButton:focus { border:1px dashed #2EB4A2; }"));
    return b;
}

} // namespace

// Meant to run once per object: a second call would build a second tree and overwrite the pointers
// to the first. The parent deletes the widgets, so the members must not be used after it is gone.
// Siblings made later are stacked above earlier ones, and several overlapping parts below depend
// on that order.
void LoginWindowForm::setupUi(QWidget *parent)
{
    form = loginFormWidget<QWidget>(parent, "loginForm", QRect(0, 0, 440, 578));

    title_bar = loginFormWidget<RoundTitleBar>(form, "title_bar", QRect(0, 0, 440, 50));

    widget = loginFormWidget<QWidget>(form, "widget", QRect(0, 50, 440, 478));
    // The selector names this one widget; a plain QWidget rule would also reach the widgets inside
    // it. The account and QR frames do the same.
    widget->setStyleSheet(QStringLiteral("QWidget#widget { background:transparent; }"));

    // The tabs and the bar under the active one.
    const QString tabStyle = loginFormTabStyle();
    const QString barStyle = QStringLiteral("background:#42BFA5;\nborder-radius:2px;");
    // Three tabs of 130 from x = 25 end at 415, which leaves 25 free on either side of the 440.
    btnAccountLogin = loginFormWidget<QPushButton>(widget, "btnAccountLogin", QRect(25, 15, 130, 30));
    btnQRCodeLogin = loginFormWidget<QPushButton>(widget, "btnQRCodeLogin", QRect(155, 15, 130, 30));
    btnAgentLogin = loginFormWidget<QPushButton>(widget, "btnAgentLogin", QRect(285, 15, 130, 30));
    btnAccountLogin->setText(QStringLiteral("密码登录"));
    btnQRCodeLogin->setText(QStringLiteral("扫码登录"));
    btnAgentLogin->setText(QStringLiteral("代理人登录"));
    for (QPushButton *tab : {btnAccountLogin, btnQRCodeLogin, btnAgentLogin}) {
        // Needed for the :checked colour. The tabs join no button group here, so checking one does
        // not uncheck the others.
        tab->setCheckable(true);
        tab->setStyleSheet(tabStyle);
        // Reached with Tab (Space opens the tab); a click leaves the focus in the form.
        tab->setFocusPolicy(Qt::TabFocus);
    }
    // Each bar is centred under its tab: (130 - 40) / 2 = 45, so the tab at 25 has its bar at 70.
    checkedAccountLogin = loginFormWidget<QLabel>(widget, "checkedAccountLogin", QRect(70, 45, 40, 4));
    checkedQRCodeLogin = loginFormWidget<QLabel>(widget, "checkedQRCodeLogin", QRect(200, 45, 40, 4));
    checkedAgentLogin = loginFormWidget<QLabel>(widget, "checkedAgentLogin", QRect(330, 45, 40, 4));
    for (QLabel *bar : {checkedAccountLogin, checkedQRCodeLogin, checkedAgentLogin})
        bar->setStyleSheet(barStyle);

    // Account fields, the remembered-accounts arrow and the login button.
    accountFrame = loginFormWidget<QFrame>(widget, "accountFrame", QRect(0, 60, 440, 408));
    accountFrame->setStyleSheet(QStringLiteral("QFrame#accountFrame { background:transparent; }"));
    label = loginFormWidget<QLabel>(accountFrame, "label", QRect(50, 30, 24, 24));
    label_2 = loginFormWidget<QLabel>(accountFrame, "label_2", QRect(50, 86, 24, 24));
    label->setPixmap(QPixmap(QStringLiteral(":/timages/ic_username.png")));
    label_2->setPixmap(QPixmap(QStringLiteral(":/timages/ic_password.png")));
    for (QLabel *icon : {label, label_2}) {
        // Stretches the picture to the label, whose size depends on the screen scale.
        icon->setScaledContents(true);
        icon->setStyleSheet(QStringLiteral("background:transparent;"));
    }
    const QString editStyle =
        QStringLiteral("QLineEdit { border:none; border-radius:0px; background:transparent;"
                       " font-family:Microsoft YaHei; font-size:%1px; }")
            .arg(scaledFontPixelSize(18));
    editUserName = loginFormWidget<QLineEdit>(accountFrame, "editUserName", QRect(94, 22, 241, 40));
    // The limit also cuts a name that is set from code, such as a remembered account.
    editUserName->setMaxLength(40);
    editUserName->setPlaceholderText(QStringLiteral("请输入账号"));
    editPassword = loginFormWidget<QLineEdit>(accountFrame, "editPassword", QRect(94, 78, 241, 40));
    // Masks only what is displayed; text() still returns the typed password, which onLoginAccepted
    // reads.
    editPassword->setEchoMode(QLineEdit::Password);
    editPassword->setPlaceholderText(QStringLiteral("请输入密码"));
    for (QLineEdit *edit : {editUserName, editPassword}) {
        edit->setStyleSheet(editStyle);
        // The hint reads as a hint, not as something typed (a text colour in the style sheet would
        // paint both alike).
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, QColor(0x33, 0x33, 0x33));
        palette.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
        edit->setPalette(palette);
    }
    btnUsedAccount = loginFormIconButton(accountFrame, "btnUsedAccount", QRect(352, 24, 39, 38),
                                         ":/images/arrow_more.png");
    const QString lineStyle = QStringLiteral("background-color: rgb(204, 204, 204); border-radius:0px;");
    // The lines close the rows above them: the name field ends at 22 + 40 = 62 and its line is at
    // 63, the password field ends at 118, where its line begins.
    line = loginFormWidget<QFrame>(accountFrame, "line", QRect(40, 63, 360, 1));
    line_2 = loginFormWidget<QFrame>(accountFrame, "line_2", QRect(40, 118, 360, 1));
    line->setStyleSheet(lineStyle);
    line_2->setStyleSheet(lineStyle);
    btnLogin = loginFormWidget<QPushButton>(accountFrame, "btnLogin", QRect(100, 260, 240, 44));
    btnLogin->setText(QStringLiteral("登录"));
    btnLogin->setStyleSheet(loginFormGreenButtonStyle());
    // Starts at x = 340, right where the login button ends (100 + 240).
    progressBar = loginFormWidget<ProgressBar>(accountFrame, "progressBar", QRect(340, 260, 40, 40));

    // The use-time panel: how long the lesson runs before the class-over reminder.
    useTimePanel = loginFormWidget<QWidget>(accountFrame, nullptr, QRect(50, 160, 340, 90));
    // Used for the width and height of the indicator, with half of it as the corner radius, so the
    // radio mark is round at any scale: 16 gives a radius of 8. Changing one without the other
    // spoils the circle.
    const int mark = scaledInt(16);
    useTimePanel->setStyleSheet(
        QStringLiteral(
            "QWidget { background:transparent; border-radius:0px; }"
            "QRadioButton { color:#333333; font-family:Microsoft YaHei; font-size:%1px; }"
            "QRadioButton::indicator { width:%2px; height:%2px; border:1px solid #999999;"
            " border-radius:%3px; background:white; }"
            "QRadioButton::indicator:checked { border:1px solid #00BA7C; background:qradialgradient("
            "cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #00BA7C, stop:0.55 #00BA7C,"
            " stop:0.65 white, stop:1 white); }")
            .arg(scaledFontPixelSize(16))
            .arg(mark)
            .arg(mark / 2));
    auto *useTimeLabel = loginFormWidget<QLabel>(useTimePanel, nullptr, QRect(0, 0, 90, 30));
    useTimeLabel->setText(QStringLiteral("使用时间："));
    useTimeLabel->setStyleSheet(loginFormLabelStyle(16, "#333333"));
    auto *area = loginFormWidget<QWidget>(useTimePanel, nullptr, QRect(90, 0, 350, 90));
    // The group supplies the ids 0, 1 and 2 that tell the choices apart; they are set below and
    // must keep their meaning for code that reads them. None is checked here, so checkedId() is -1
    // until one is.
    groupTime = new QButtonGroup(area);
    groupTime->setObjectName(QStringLiteral("groupTime"));
    radioClassTime = loginFormWidget<QRadioButton>(area, "radioClassTime", QRect(0, 0, 150, 30));
    radioMyGroup = loginFormWidget<QRadioButton>(area, "radioMyGroup", QRect(0, 30, 100, 30));
    radioLongTime = loginFormWidget<QRadioButton>(area, "radioLongTime", QRect(0, 60, 120, 30));
    radioClassTime->setText(QStringLiteral("按课表时间"));
    radioMyGroup->setText(QStringLiteral("自定义"));
    radioLongTime->setText(QStringLiteral("长期使用"));
    groupTime->addButton(radioClassTime, 0);
    groupTime->addButton(radioMyGroup, 1);
    groupTime->addButton(radioLongTime, 2);
    // The minus button, the minutes and the plus button share the row of the custom choice and
    // join without gaps at x = 100, 140 and 213. The minutes get no text here.
    buttonSubUseTime =
        loginFormIconButton(area, "buttonSubUseTime", QRect(100, 30, 40, 30), ":/timages/ic_sub.png");
    labelMinutes = loginFormWidget<QLabel>(area, "labelMinutes", QRect(140, 30, 73, 30));
    labelMinutes->setAlignment(Qt::AlignCenter);
    labelMinutes->setStyleSheet(loginFormLabelStyle(16, "#333333"));
    buttonAddUseTime =
        loginFormIconButton(area, "buttonAddUseTime", QRect(213, 30, 40, 30), ":/timages/ic_add.png");

    // The QR panel.
    qrcodeFrame = loginFormWidget<QFrame>(widget, "qrcodeFrame", QRect(0, 130, 440, 358));
    // This frame overlaps the account frame, which spans 60 to 468 in the same parent, so only one
    // of the two should be visible at a time.
    qrcodeFrame->setStyleSheet(QStringLiteral("QFrame#qrcodeFrame { background:transparent; }"));
    labelQRCode = loginFormWidget<QLabel>(qrcodeFrame, "labelQRCode", QRect(120, 20, 200, 200));
    labelQRCode->setText(QStringLiteral("二维码区"));
    labelQRCode->setAlignment(Qt::AlignCenter);
    // The code picture is fitted to the square whatever its own size. setPixmap in onQrShown
    // replaces the text set above.
    labelQRCode->setScaledContents(true);
    labelQRCode->setStyleSheet(loginFormLabelStyle(16, "#999999"));
    labelQRCodeStatus = loginFormWidget<QLabel>(qrcodeFrame, "labelQRCodeStatus", QRect(120, 90, 200, 40));
    labelQRCodeStatus->setAlignment(Qt::AlignCenter);
    // showQrStatus relies on wrapping: it asks for the height at a fixed width, and without
    // wrapping a long line would not make the label taller.
    labelQRCodeStatus->setWordWrap(true);
    // The status sits over the code: on a white ground it stays readable there.
    labelQRCodeStatus->setStyleSheet(
        QStringLiteral("QLabel { background:rgba(255,255,255,235); border-radius:%1px; color:#333333;"
                       " font-family:Microsoft YaHei; font-size:%2px; }")
            .arg(scaledInt(6))
            .arg(scaledFontPixelSize(16)));
    btnReGetQRCode = loginFormWidget<QPushButton>(qrcodeFrame, "btnReGetQRCode", QRect(170, 50, 100, 40));
    btnReGetQRCode->setText(QStringLiteral("刷新"));
    btnReGetQRCode->setStyleSheet(loginFormGreenButtonStyle());
    // Made after the status label so that it stays on top: showQrStatus widens the label to 400,
    // from x = 20 to 420, which runs beneath this bar at 328 while a code is being fetched.
    qrcodeProgressBar =
        loginFormWidget<ProgressBar>(qrcodeFrame, "qrcodeProgressBar", QRect(328, 90, 40, 40));
    label_3 = loginFormWidget<QLabel>(qrcodeFrame, "label_3", QRect(100, 220, 240, 21));
    label_3->setAlignment(Qt::AlignCenter);
    // The box (21 design pixels high) is shorter than a line of the Chinese font: on a small
    // screen the font is fitted to it.
    LabelFit::setFittedText(
        label_3, QStringLiteral("打开VelmoraAPP扫一扫"),
        QStringLiteral("QLabel { background:transparent; color:#666666; font-family:Microsoft "
                       "YaHei; font-size:%1px; }"),
        scaledFontPixelSize(16));

    // Class configuration: school, class and the confirm button.
    schoolBox = loginFormWidget<QComboBox>(form, "schoolBox", QRect(100, 415, 240, 40));
    // The boxes belong to the form, not to the tab area, and are made after it so that they lie
    // above it where they overlap. The school box starts at 415, just under the login button,
    // which ends at 50 + 60 + 260 + 44 = 414.
    classBox = loginFormWidget<QComboBox>(form, "classBox", QRect(100, 465, 240, 40));
    applyGreenComboBoxStyle(schoolBox);
    applyGreenComboBoxStyle(classBox);
    btnConfirm = loginFormWidget<QPushButton>(form, "btnConfirm", QRect(100, 515, 240, 44));
    btnConfirm->setText(QStringLiteral("设置班级"));
    btnConfirm->setStyleSheet(loginFormGreenButtonStyle());
}
