/*
 * Builds the settings panel's widget tree in one pass: setupUi fixes the window's size and style
 * sheet, then creates group after group from designed pixel rectangles, which two helper templates
 * scale and name. No signal is connected and no stored setting is loaded, so the check boxes and
 * radio buttons come out unchecked and the edits empty for the owner to fill. Creation order
 * matters: a group must exist before its children, and a sibling created later lies on top of an
 * earlier one. The one outside value read is the support address from ServerConfig, which decides
 * whether a QR code is drawn or hidden together with its caption.
 */
#include "shell/tsettingwindowform.h"

#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/serverconfig.h"
#include "platform/qrwidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The rectangle is relative to the parent, not to the window: a button at (330, 22) in a group at
// (20, 14) lands at (350, 36) of the design. The parent owns the new widget, so nobody deletes it
// through the returned pointer.
template <typename W> W *settingFormWidget(QWidget *parent, const char *name, const QRect &designed)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(scaledRect(designed));
    return w;
}

// For widgets with a setText, such as labels and buttons; a QGroupBox or a plain QWidget has none
// and must use the overload above. The inner call passes three arguments and therefore picks that
// overload instead of recursing.
template <typename W>
W *settingFormWidget(QWidget *parent, const char *name, const QRect &designed, const QString &text)
{
    W *w = settingFormWidget<W>(parent, name, designed);
    w->setText(text);
    return w;
}

// Each arg() call fills the lowest numbered marker left and replaces all its occurrences: the
// first gives %1 the font size, the second gives every %2 the scaled 6 for corner radius and
// button padding. Sizes written out, such as the 3px focus border, stay unscaled. The first
// selector matches the object name that setupUi gives the window, so the two strings must stay
// equal.
QString settingFormStyle()
{
    return QStringLiteral("#TSettingWindow { background:#F5F6F8; }"
                          "QWidget { font-family:Microsoft YaHei; font-size:%1px; color:#333333; }"
                          "QGroupBox { background:white; border:1px solid #E0E0E0; border-radius:%2px; }"
                          "QPushButton { border:none; border-radius:%2px; background-color:#00BA7C;"
                          " color:white; padding:0px %2px; }"
                          "QPushButton:pressed { background-color:#00A06A; }"
                          "QPushButton:focus { border:3px solid #00664A; }"
                          "QPushButton:disabled { background-color:#B8E6D5; }"
                          "QLineEdit { border:1px solid #CCCCCC; border-radius:3px; padding:0px 4px; }"
                          "QLineEdit:disabled { background:#F0F0F0; color:#999999; }"
                          "QLabel { background:transparent; }")
        .arg(scaledFontPixelSize(16))
        .arg(scaledInt(6));
}

} // namespace

// Sets every widget pointer of the form. It is meant to run once per window: a second run would
// add a second set of children and leave the first without pointers. The pointers own nothing; the
// widgets go with the window.
void TSettingWindowForm::setupUi(QWidget *window)
{
    window->setObjectName(QStringLiteral("TSettingWindow"));
    // The children sit at absolute positions and would not follow a resize, hence the fixed size.
    window->setFixedSize(scaledSize(QSize(kWidth, kHeight)));
    window->setStyleSheet(settingFormStyle());

    // Class.
    groupBox_4 = settingFormWidget<QGroupBox>(window, "groupBox_4", QRect(20, 14, 531, 81));
    label_3 = settingFormWidget<QLabel>(groupBox_4, "label_3", QRect(12, 10, 60, 60),
                                        QStringLiteral("当前\n班级:"));
    labelClassName = settingFormWidget<QLabel>(groupBox_4, "labelClassName", QRect(76, 6, 246, 68));
    // A long school name continues on the next line; unwrapped it would be cut off at the label's
    // right edge, x 322, just before the button at 330.
    labelClassName->setWordWrap(true);
    btnModifyClass = settingFormWidget<QPushButton>(groupBox_4, "btnModifyClass", QRect(330, 22, 92, 36),
                                                    QStringLiteral("设置班级"));
    btnClearClass = settingFormWidget<QPushButton>(groupBox_4, "btnClearClass", QRect(430, 22, 92, 36),
                                                   QStringLiteral("清除班级"));

    // Station. The name row sits on the window over the group's lower part.
    groupBox = settingFormWidget<QGroupBox>(window, "groupBox", QRect(20, 104, 531, 101));
    // The three radio buttons share groupBox as parent, which makes them exclusive in Qt: checking
    // one unchecks the others. Moving one to another parent would break that.
    radioBluetooth = settingFormWidget<QRadioButton>(groupBox, "radioBluetooth", QRect(20, 6, 150, 30),
                                                     QStringLiteral("蓝牙连接"));
    radioNet = settingFormWidget<QRadioButton>(groupBox, "radioNet", QRect(185, 6, 150, 30),
                                               QStringLiteral("USB直连"));
    radioDynamicNet = settingFormWidget<QRadioButton>(groupBox, "radioDynamicNet", QRect(350, 6, 150, 30),
                                                      QStringLiteral("网络连接"));
    labelNetIp = settingFormWidget<QLabel>(groupBox, "labelNetIp", QRect(176, 37, 94, 28),
                                           QStringLiteral("基站地址："));
    lineEditNetIp = settingFormWidget<QLineEdit>(groupBox, "lineEditNetIp", QRect(270, 37, 190, 28));
    // Longer input is cut at 45 characters. The longest textual IPv6 form, six hex groups followed
    // by a dotted quad, takes 30 + 15 = 45 and still fits.
    lineEditNetIp->setMaxLength(45);
    // These three use window coordinates: the group covers y 104 to 205, so a row at 171 lies
    // inside its frame. They must be created after the group to be stacked above it, and disabling
    // or hiding the group does not reach them.
    label = settingFormWidget<QLabel>(window, "label", QRect(40, 171, 92, 30), QStringLiteral("数据基站："));
    labelR2208Name = settingFormWidget<QLabel>(window, "labelR2208Name", QRect(132, 171, 300, 30));
    btnSelect2208 = settingFormWidget<QPushButton>(window, "btnSelect2208", QRect(450, 169, 92, 32),
                                                   QStringLiteral("选择"));

    // Teams and seats.
    groupBox_7 = settingFormWidget<QGroupBox>(window, "groupBox_7", QRect(20, 214, 531, 51));
    label_6 = settingFormWidget<QLabel>(groupBox_7, "label_6", QRect(20, 10, 260, 31),
                                        QStringLiteral("配置小组和座次表"));
    btnSeatManage = settingFormWidget<QPushButton>(groupBox_7, "btnSeatManage", QRect(330, 8, 192, 35),
                                                   QStringLiteral("管理小组和座次表"));

    // Options, two columns of three.
    groupBox_6 = settingFormWidget<QGroupBox>(window, "groupBox_6", QRect(20, 274, 531, 161));
    checkBoxHideStudentPic = settingFormWidget<QCheckBox>(
        groupBox_6, "checkBoxHideStudentPic", QRect(20, 12, 250, 40), QStringLiteral("答题结果隐藏学生头像"));
    checkBoxOnlyBadge = settingFormWidget<QCheckBox>(groupBox_6, "checkBoxOnlyBadge", QRect(20, 60, 250, 40),
                                                     QStringLiteral("自动显示小红花图标"));
    checkBoxUseOldVersionExam =
        settingFormWidget<QCheckBox>(groupBox_6, "checkBoxUseOldVersionExam", QRect(20, 108, 250, 40),
                                     QStringLiteral("使用老版本课堂测验"));
    checkBoxPlayBadgeAudio = settingFormWidget<QCheckBox>(
        groupBox_6, "checkBoxPlayBadgeAudio", QRect(280, 12, 245, 40), QStringLiteral("颁发小红花播放音效"));
    checkBoxDisplayOrvix = settingFormWidget<QCheckBox>(
        groupBox_6, "checkBoxDisplayOrvix", QRect(280, 60, 245, 40), QStringLiteral("课间显示班级动态"));
    checkBoxPlayBadgeAnimation =
        settingFormWidget<QCheckBox>(groupBox_6, "checkBoxPlayBadgeAnimation", QRect(280, 108, 245, 40),
                                     QStringLiteral("颁发小红花播放动画"));

    // Version.
    groupBox_3 = settingFormWidget<QGroupBox>(window, "groupBox_3", QRect(20, 446, 531, 51));
    labelVersion = settingFormWidget<QLabel>(groupBox_3, "labelVersion", QRect(20, 10, 380, 31));
    btnCheckUpdate = settingFormWidget<QPushButton>(groupBox_3, "btnCheckUpdate", QRect(410, 8, 112, 35),
                                                    QStringLiteral("检查升级"));

    // Data directory.
    groupBox_2 = settingFormWidget<QGroupBox>(window, "groupBox_2", QRect(20, 509, 531, 121));
    label_4 = settingFormWidget<QLabel>(groupBox_2, "label_4", QRect(20, 8, 200, 30),
                                        QStringLiteral("数据存储路径:"));
    labelDataDir = settingFormWidget<QLabel>(groupBox_2, "labelDataDir", QRect(20, 40, 390, 74));
    labelDataDir->setWordWrap(true);
    // A QLabel centres vertically by default, which would leave a one-line path floating in the
    // middle of the 74-pixel field, away from its caption.
    labelDataDir->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pushButton = settingFormWidget<QPushButton>(groupBox_2, "pushButton", QRect(430, 43, 92, 35),
                                                QStringLiteral("修改"));

    // Screen size: two rows of a vertical layout beside the two buttons.
    groupBox_5 = settingFormWidget<QGroupBox>(window, "groupBox_5", QRect(20, 643, 291, 101));
    // A bare holder for the layout: the captions and edits inside get their positions from the
    // rows, not from designed rectangles.
    auto *sizeRows = settingFormWidget<QWidget>(groupBox_5, "verticalLayoutWidget", QRect(8, 6, 176, 89));
    auto *rows = new QVBoxLayout(sizeRows);
    rows->setContentsMargins(0, 0, 0, 0);
    // The pointers come in by reference so that the form's own members are set, not copies. The
    // row gets no parent at creation; addLayout hands it to the outer layout.
    const auto sizeRow = [&](QLabel *&caption, const char *captionName, const QString &text, QLineEdit *&edit,
                             const char *editName) {
        auto *row = new QHBoxLayout;
        caption = new QLabel(text, sizeRows);
        caption->setObjectName(QLatin1String(captionName));
        edit = new QLineEdit(sizeRows);
        edit->setObjectName(QLatin1String(editName));
        edit->setFixedHeight(scaledInt(30));
        row->addWidget(caption);
        // Stretch 1 gives the edit all the width its caption leaves over.
        row->addWidget(edit, 1);
        rows->addLayout(row);
    };
    sizeRow(label_2, "label_2", QStringLiteral("屏幕宽度"), lineEditWidth, "lineEditWidth");
    sizeRow(label_5, "label_5", QStringLiteral("屏幕高度"), lineEditHeight, "lineEditHeight");
    btnRestoreDefault = settingFormWidget<QPushButton>(groupBox_5, "btnRestoreDefault",
                                                       QRect(192, 12, 90, 35), QStringLiteral("恢复默认"));
    btnSave =
        settingFormWidget<QPushButton>(groupBox_5, "btnSave", QRect(192, 56, 90, 35), QStringLiteral("保存"));

    // Service contact.
    labelServiceQRCode = settingFormWidget<QLabel>(window, "labelServiceQRCode", QRect(330, 640, 111, 111));
    // Fits the picture to the label whatever pixel size it was rendered at.
    labelServiceQRCode->setScaledContents(true);
    // Broken into even lines by hand: wrapped by width, the last character would stand alone.
    label_7 = settingFormWidget<QLabel>(window, "label_7", QRect(450, 640, 104, 111),
                                        QStringLiteral("如有问题\n请扫码联系\n微信客服"));
    label_7->setWordWrap(true);
    label_7->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The code leads where server.ini says; a school that set none gets no code to scan.
    const QString supportUrl = ServerConfig::value(ServerConfig::kSupportUrl).trimmed();
    // The value was trimmed, so one of blanks only also counts as not set. Hiding the two moves
    // nothing else, since positions are absolute.
    if (supportUrl.isEmpty()) {
        labelServiceQRCode->hide();
        label_7->hide();
    } else {
        // Never shown, this widget serves only as a renderer and ends with the block; the label
        // keeps its own pixmap.
        QRWidget code;
        code.setString(supportUrl);
        const qreal ratio = window->devicePixelRatioF();
        // Laid out larger by the screen's ratio, so that the code has enough pixels for a scaled
        // screen: a label 112 wide at ratio 1.5 gives a code 168 wide. Text and size must both be
        // set before grab(), which paints the widget as it is at that moment.
        code.resize(labelServiceQRCode->size() * ratio);
        QPixmap picture = code.grab();
        picture.setDevicePixelRatio(ratio);
        labelServiceQRCode->setPixmap(picture);
    }

    // Kept hidden by the panel.
    btnReport = settingFormWidget<QPushButton>(window, "btnReport", QRect(450, 700, 100, 35),
                                               QStringLiteral("问题反馈"));
    // Nothing is hidden here; that is left to the owner. It matters because these two are created
    // last and would cover widgets in use: btnReport lies over label_7, and this label over part
    // of btnClearClass.
    labelIPodStatus = settingFormWidget<ILabel>(window, "labelIPodStatus", QRect(500, 14, 40, 40));
    labelIPodStatus->setStyleSheet(QStringLiteral("background:#808080;"));
    labelIPodStatus->setScaledContents(true);
}
