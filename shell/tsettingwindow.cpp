/*
 * Shows the stored settings in a form and writes most changes back the moment a control is used;
 * the screen size waits for its save button and the data directory for a confirmation. The
 * constructor wires the form first, then fills it from Settings, StationConfig and PcClass, and
 * last subscribes to class and station changes, which keep the labels current. Picking a link type
 * stores it and then switches the running station link, and the station's name comes back later
 * through its terminal info. Changes that concern the rest of the program leave as signals, which
 * the panel connects when it opens the window.
 */
#include "shell/tsettingwindow.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"
#include "foundation/ilabel.h"
#include "foundation/menualiasmap.h"
#include "foundation/modalquestion.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "shell/featureregistry.h"
#include "shell/loginwindow.h"
#include "shell/panelfeatures.h"
#include "shell/pcclass.h"
#include "shell/reportdialog.h"
#include "shell/updater.h"
#include "station/basedevice.h"
#include "station/keyvaluepairs.h"
#include "station/r2208comunicator.h"
#include "station/r2208setting.h"
#include "station/stationconfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>

namespace {

// Stored through StationConfig, handed to the station link and compared letter for letter. If one
// of these texts changed, a saved type would no longer be recognised and setupStation would show
// it as Bluetooth.
const QString kTypeBluetooth = QStringLiteral("bluetooth");
const QString kTypeNet = QStringLiteral("NET");
const QString kTypeDynamicNet = QStringLiteral("DYNAMIC_NET");
// Stands in the name label until onTerminalInfo delivers the station's real name.
const QString kAwaitingName = QStringLiteral("正在获取");
const QString kChooseStation = QStringLiteral("请选择");

// One chooser for the whole process, created empty on first use. It is returned by reference so
// that setFolderChooser can replace it.
TSettingWindow::FolderChooser &settingFolderChooser()
{
    static TSettingWindow::FolderChooser chooser;
    return chooser;
}

QString chooseSettingFolder(const QString &caption, const QString &startDir)
{
    // An empty function means Qt's own folder dialog. That dialog returns an empty string when
    // cancelled, which the caller takes as no change.
    const auto &chooser = settingFolderChooser();
    if (chooser)
        return chooser(caption, startDir);
    return QFileDialog::getExistingDirectory(nullptr, caption, startDir, QFileDialog::ShowDirsOnly);
}

QSize settingPrimaryScreenSize()
{
    // Without a screen the result is QSize(), which is -1 x -1. Restoring the default would then
    // fill in -1, and saving refuses that as not positive.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

} // namespace

TSettingWindow::TSettingWindow(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services)
{
    // Any close(), whether from Escape, saving or another feature opening, also deletes the
    // window, so nobody may keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    ui.setupUi(this);
    // Escape leaves the settings as their close button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Acts while this window is the active one, so Escape pressed in another window does not close
    // the settings.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Connected as the form is built, so that setting the start states below runs the
    // `toggled` reaction of the photo box just as a designed form's would.
    connectForm();

    ui.btnReport->hide();
    ui.labelIPodStatus->hide();
    // Read once, so the captions keep this name for as long as the window is open.
    const QString badge = MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
    ui.checkBoxOnlyBadge->setText(QStringLiteral("自动显示") + badge + QStringLiteral("图标"));
    ui.checkBoxPlayBadgeAudio->setText(QStringLiteral("颁发") + badge + QStringLiteral("播放音效"));
    ui.checkBoxPlayBadgeAnimation->setText(QStringLiteral("颁发") + badge + QStringLiteral("播放动画"));

    Settings *settings = &mServices.settings;
    ui.lineEditWidth->setText(QString::number(settings->screenWidth()));
    // The setting holds the usable height, while the field shows the full one: 1040 usable gives
    // 1080 at scale 1. The full height is what the save button compares with the primary screen.
    ui.lineEditHeight->setText(QString::number(settings->usableScreenHeight() + scaledInt(40)));

    // Box and setting have opposite senses: images not displayed means box checked. If this call
    // changes the box, toggled fires and writes the same value back, which does no harm. The boxes
    // below listen to clicked, which setChecked does not emit.
    ui.checkBoxHideStudentPic->setChecked(!settings->displayStudentImage());
    ui.checkBoxOnlyBadge->setChecked(settings->onlyBadge());
    ui.checkBoxUseOldVersionExam->setChecked(settings->useOldVersionExam());
    ui.checkBoxPlayBadgeAudio->setChecked(settings->playBadgeAudio());
    ui.checkBoxDisplayOrvix->setChecked(settings->displayOrvix());
    ui.checkBoxPlayBadgeAnimation->setChecked(settings->playBadgeAnimation());

    setupStation();

    ui.labelVersion->setText(QStringLiteral("当前版本号：") + Updater::installed().name);
    ui.labelDataDir->setText(DataDir::instance()->path);
    // School and class names are shown literally, even if they contain characters that the label
    // would otherwise take for markup.
    ui.labelClassName->setTextFormat(Qt::PlainText);
    ui.labelClassName->setText(classLabelText(settings->schoolName(), mServices.pcClass.name()));
    // Shows the PC's class whichever window or phone changes it.
    connect(&mServices.pcClass, &PcClass::changed, this, &TSettingWindow::onChangeClass);

    setWindowTitle(QStringLiteral("设置"));
    // The station link goes on after this window closes. With the window as receiver, Qt ends both
    // connections when it is deleted.
    R2208Comunicator *station = &mServices.station;
    connect(station, &R2208Comunicator::connect_state_changed, this, &TSettingWindow::onConnectStateChanged);
    connect(station, &R2208Comunicator::terminal_info, this, &TSettingWindow::onTerminalInfo);
}

// Applies to all settings windows from then on; passing an empty function brings Qt's dialog back.
void TSettingWindow::setFolderChooser(FolderChooser chooser)
{
    settingFolderChooser() = std::move(chooser);
}

// Text for the freshly opened window, on two lines when there is a school: "S" and "3A" give "S",
// a line break and "-3A". Without a school it is just "3A", and an empty class name is replaced by
// the not-set text.
QString TSettingWindow::classLabelText(const QString &schoolName, const QString &className)
{
    QString text = schoolName;
    if (!schoolName.isEmpty())
        text += QStringLiteral("\n-");
    text += className.isEmpty() ? QStringLiteral("班级未设置") : className;
    return text;
}

// Text after a change, on one line: "S" and "3A" give "S-3A", and no school gives "3A". It has no
// wording for an empty class name; onChangeClass handles that case before calling.
QString TSettingWindow::changedClassLabelText(const QString &schoolName, const QString &className)
{
    return schoolName.isEmpty() ? className : schoolName + QLatin1Char('-') + className;
}

// Accepts a literal IPv4 or IPv6 address and nothing else; host names and empty text fail.
bool TSettingWindow::isStationAddress(const QString &text)
{
    QHostAddress address;
    if (text.contains(QLatin1Char(':')))
        return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
    // Only the dotted quad: the parser would also take shorthands such as "10.1" or "7", which a
    // teacher never means as a station's address.
    static const QRegularExpression quad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return quad.match(text).hasMatch() && address.setAddress(text);
}

// Call it once per window: Qt keeps duplicate connections, so a second call would run the
// reactions twice.
void TSettingWindow::connectForm()
{
    connect(ui.btnSave, &QPushButton::clicked, this, &TSettingWindow::on_btnSave_clicked);
    connect(ui.btnCheckUpdate, &QPushButton::clicked, this, &TSettingWindow::on_btnCheckUpdate_clicked);
    connect(ui.pushButton, &QPushButton::clicked, this, &TSettingWindow::on_pushButton_clicked);
    connect(ui.btnModifyClass, &QPushButton::clicked, this, &TSettingWindow::on_btnModifyClass_clicked);
    connect(ui.btnSelect2208, &QPushButton::clicked, this, &TSettingWindow::on_btnSelect2208_clicked);
    connect(ui.btnRestoreDefault, &QPushButton::clicked, this, &TSettingWindow::on_btnRestoreDefault_clicked);
    connect(ui.checkBoxHideStudentPic, &QCheckBox::toggled, this,
            &TSettingWindow::on_checkBoxHideStudentPic_toggled);
    // The radios must stay on clicked. setupStation checks one of them from code, and with toggled
    // that alone would run chooseTransport, clearing the chosen station and rebuilding the link
    // whenever the settings open.
    connect(ui.radioBluetooth, &QRadioButton::clicked, this, &TSettingWindow::on_radioBluetooth_clicked);
    connect(ui.radioNet, &QRadioButton::clicked, this, &TSettingWindow::on_radioNet_clicked);
    connect(ui.radioDynamicNet, &QRadioButton::clicked, this, &TSettingWindow::on_radioDynamicNet_clicked);
    connect(ui.checkBoxOnlyBadge, &QCheckBox::clicked, this, &TSettingWindow::on_checkBoxOnlyBadge_clicked);
    connect(ui.checkBoxUseOldVersionExam, &QCheckBox::clicked, this,
            &TSettingWindow::on_checkBoxUseOldVersionExam_clicked);
    connect(ui.checkBoxPlayBadgeAudio, &QCheckBox::clicked, this,
            &TSettingWindow::on_checkBoxPlayBadgeAudio_clicked);
    connect(ui.checkBoxPlayBadgeAnimation, &QCheckBox::clicked, this,
            &TSettingWindow::on_checkBoxPlayBadgeAnimation_clicked);
    connect(ui.checkBoxDisplayOrvix, &QCheckBox::clicked, this,
            &TSettingWindow::on_checkBoxDisplayOrvix_clicked);
    connect(ui.btnReport, &QPushButton::clicked, this, &TSettingWindow::on_btnReport_clicked);
    connect(ui.labelIPodStatus, &ILabel::clicked, this, &TSettingWindow::on_labelIPodStatus_clicked);
    connect(ui.btnSeatManage, &QPushButton::clicked, this, &TSettingWindow::on_btnSeatManage_clicked);
    connect(ui.btnClearClass, &QPushButton::clicked, this, &TSettingWindow::on_btnClearClass_clicked);
    // Comes when Return is pressed or the field loses focus, not while typing, so half-typed
    // addresses are not judged.
    connect(ui.lineEditNetIp, &QLineEdit::editingFinished, this, &TSettingWindow::onNetIpEditingFinished);
}

void TSettingWindow::setupStation()
{
    const QString type = StationConfig::deviceType();
    R2208Comunicator *station = &mServices.station;
    // The name reported by the station itself wins over the saved one, which may be from an
    // earlier choice.
    const QString reportedName = station->stationBtName();
    const QString savedName = reportedName.isEmpty() ? StationConfig::deviceName() : reportedName;
    // The wired link has no station to pick from a list, so the select button is off and the saved
    // name is not used: without a reported name the label shows the waiting text.
    if (type == kTypeNet) {
        ui.radioNet->setChecked(true);
        ui.btnSelect2208->setEnabled(false);
        if (!reportedName.isEmpty()) {
            ui.labelR2208Name->setText(reportedName);
        } else {
            ui.labelR2208Name->setText(kAwaitingName);
            // An existing link just needs to be asked for its details; without one a connection is
            // started instead.
            if (station->connectState() == BaseDevice::Connected)
                station->requestTerminalInfo();
            else
                station->connectDevice(QString());
        }
    } else {
        // Any type the panel does not know reads as Bluetooth, the link's own default.
        (type == kTypeDynamicNet ? ui.radioDynamicNet : ui.radioBluetooth)->setChecked(true);
        ui.btnSelect2208->setEnabled(true);
        ui.labelR2208Name->setText(savedName);
    }
    ui.lineEditNetIp->setText(StationConfig::netIp());
    // The address is shown for all link types but can be edited for the wired one alone, which is
    // the link that uses it.
    ui.lineEditNetIp->setEnabled(type == kTypeNet);
}

// ---- Version ------------------------------------------------------------------------------------

void TSettingWindow::on_btnCheckUpdate_clicked()
{
    Q_EMIT check_update();
    // Stays until onFindNewVersion, onNoNewVersion or onCheckVersionFailed replaces it.
    ui.labelVersion->setText(QStringLiteral("正在检查更新信息"));
}

void TSettingWindow::onFindNewVersion(QString version, QString desc)
{
    // The version text comes from the update check, so the label is set to plain text before
    // showing it; left to detect the format itself, it could render markup.
    Q_UNUSED(desc)
    ui.labelVersion->setTextFormat(Qt::PlainText);
    ui.labelVersion->setText(QStringLiteral("发现新版本：") + version + QStringLiteral("，请升级"));
}

void TSettingWindow::onNoNewVersion()
{
    ui.labelVersion->setText(QStringLiteral("当前为最新版本"));
}

void TSettingWindow::onCheckVersionFailed()
{
    ui.labelVersion->setText(QStringLiteral("获取版本更新信息失败"));
}

// ---- Phone status and problem report (both kept hidden) ----------------------------------------

void TSettingWindow::setIPodConnectStatus(bool connected)
{
    ui.labelIPodStatus->setPixmap(QPixmap(connected ? QStringLiteral(":/timages/ipod_connected.png")
                                                    : QStringLiteral(":/timages/ipod_disconnected.png")));
}

void TSettingWindow::on_labelIPodStatus_clicked()
{
    Q_EMIT show_qrencode();
}

void TSettingWindow::on_btnReport_clicked()
{
    // Has no parent, so the report stays open when the settings close, and it frees itself on its
    // own close.
    auto *dialog = new ReportDialog(mServices, nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// ---- Screen size --------------------------------------------------------------------------------

void TSettingWindow::on_btnRestoreDefault_clicked()
{
    // Fills the fields and stores nothing. Saving then finds the primary screen's own size and
    // clears the stored one.
    const QSize screen = settingPrimaryScreenSize();
    ui.lineEditWidth->setText(QString::number(screen.width()));
    ui.lineEditHeight->setText(QString::number(screen.height()));
}

void TSettingWindow::on_btnSave_clicked()
{
    // Empty and non-numeric text read as 0.
    const int width = ui.lineEditWidth->text().toInt();
    const int height = ui.lineEditHeight->text().toInt();
    // Catches "abc", which reads as 0, as well as negative numbers. The window stays open with the
    // text as typed, ready to be corrected.
    if (width <= 0 || height <= 0) {
        ModalQuestion::ask(this, QMessageBox::Warning, QStringLiteral("提示"),
                           QStringLiteral("无效屏幕宽度或高度"), QMessageBox::Ok);
        return;
    }
    // On a 1920 x 1080 primary screen, entering 1920 and 1080 clears the stored size, while 1600
    // and 900 are stored as given.
    Settings *settings = &mServices.settings;
    // The primary screen's own size is stored as no size at all, so that a later change of
    // screen is followed without another visit here.
    if (QSize(width, height) == settingPrimaryScreenSize())
        settings->clearScreenSize();
    else
        settings->setScreenSize(width, height);
    qInfo().noquote().nospace() << "screen size saved: " << width << " x " << height;
    // Sent once the size is stored, since listeners lay themselves out from the settings, and
    // before close(), which gives the window up for deletion.
    Q_EMIT screen_size_changed();
    close();
}

// ---- Data directory -----------------------------------------------------------------------------

void TSettingWindow::on_pushButton_clicked()
{
    // Cancelling or dismissing the box leaves the directory as it was; nothing has been touched
    // yet.
    if (ModalQuestion::ask(nullptr, QMessageBox::Warning, QStringLiteral("警告"),
                           QStringLiteral("修改数据存储路径后，将自动重启Tavoro"),
                           QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    DataDir *dataDir = DataDir::instance();
    // The dialog opens where the data is now, the folder the teacher moves away from.
    const QString folder =
        QDir::fromNativeSeparators(chooseSettingFolder(QStringLiteral("修改数据存储路径"), dataDir->path));
    // An empty answer is a cancelled dialog, and the same folder needs no restart. The separators
    // were turned into slashes above, so "D:\data" and "D:/data" count as equal here.
    if (folder.isEmpty() || folder == dataDir->path)
        return;
    qInfo().noquote() << QStringLiteral("data dir changed to: ") + folder;
    // Takes effect before the second box, which offers nothing but OK: from here on the change is
    // made and the box merely announces the restart.
    dataDir->setPath(folder);
    ui.labelDataDir->setText(folder);
    // The box runs while other events are handled, so this window can disappear meanwhile. On Gone
    // the method must leave without using any member, and the signal below is not sent.
    if (ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("Tavoro将重新启动以使本设置生效"),
                           QMessageBox::Ok) == ModalQuestion::Gone)
        return;
    // Reaches TMainWindow::onDataDirChanged, connected in openSettings; the restart is started
    // there, not here.
    Q_EMIT data_dir_changed();
}

// ---- Class --------------------------------------------------------------------------------------

void TSettingWindow::on_btnModifyClass_clicked()
{
    // The class chosen there becomes the PC's class (PcClass), which this window shows.
    LoginWindow::openClassChoice(mServices);
}

void TSettingWindow::onChangeClass(QString name, QString groupId)
{
    // An empty name means that no class is set, and the label is emptied. The school name is read
    // at each change, so it is current even if it changed after the window opened.
    Q_UNUSED(groupId)
    if (name.isEmpty())
        ui.labelClassName->clear();
    else
        ui.labelClassName->setText(changedClassLabelText(mServices.settings.schoolName(), name));
}

void TSettingWindow::on_btnClearClass_clicked()
{
    // The label is not touched here: it follows through PcClass::changed, as it does for a change
    // from elsewhere.
    mServices.pcClass.clear();
}

// ---- Teams and seats ----------------------------------------------------------------------------

void TSettingWindow::on_btnSeatManage_clicked()
{
    // Provided by a feature folder and possibly absent; the settings then stay open.
    auto *manage = featureInterface<TeamSeatManage>();
    if (!manage) {
        qInfo() << "team and seat management is not available";
        return;
    }
    // Opened before close(), while this window and its services are certainly still there.
    manage->open(mServices);
    close();
}

// ---- Options ------------------------------------------------------------------------------------

void TSettingWindow::on_checkBoxHideStudentPic_toggled(bool checked)
{
    // Negated because the box says hide and the setting says display. It also runs when the
    // constructor sets the box.
    mServices.settings.setDisplayStudentImage(!checked);
}

void TSettingWindow::on_checkBoxOnlyBadge_clicked(bool checked)
{
    // Stored on the click, like the other options here; the save button plays no part in it.
    mServices.settings.setOnlyBadge(checked);
}

void TSettingWindow::on_checkBoxUseOldVersionExam_clicked(bool checked)
{
    // Decides which class test opens next: TMainWindow::featureEntry reads it at each lookup and
    // picks the paper test or the registered one.
    mServices.settings.setUseOldVersionExam(checked);
}

void TSettingWindow::on_checkBoxPlayBadgeAudio_clicked(bool checked)
{
    mServices.settings.setPlayBadgeAudio(checked);
}

void TSettingWindow::on_checkBoxDisplayOrvix_clicked(bool checked)
{
    mServices.settings.setDisplayOrvix(checked);
}

void TSettingWindow::on_checkBoxPlayBadgeAnimation_clicked(bool checked)
{
    mServices.settings.setPlayBadgeAnimation(checked);
}

// ---- Station ------------------------------------------------------------------------------------

void TSettingWindow::chooseTransport(const QString &type)
{
    // Shared by the three radios. The form changes first, then the stored type, then the running
    // link.
    const bool wired = type == kTypeNet;
    ui.btnSelect2208->setEnabled(!wired);
    ui.lineEditNetIp->setEnabled(wired);
    // A failed write is logged and no more: the link still switches, so the choice holds for now
    // but may be gone after a restart.
    if (!StationConfig::setTransport(type))
        qWarning().noquote() << QStringLiteral("cannot write the station type ") + type;
    ui.labelR2208Name->setText(wired ? kAwaitingName : kChooseStation);
    R2208Comunicator *station = &mServices.station;
    // Must come before connectDevice, or the connection would be attempted with the previous link
    // type.
    station->setDeviceType(type);
    // The wired link can connect at once. The other two wait until a station is picked with the
    // select button, as the label's text asks.
    if (wired)
        station->connectDevice(QString());
}

// Each radio acts whenever it is checked after the click, the one already chosen included: that
// clears the chosen station and rebuilds the link.
void TSettingWindow::on_radioBluetooth_clicked()
{
    if (!ui.radioBluetooth->isChecked())
        return;
    // setChecked does not emit clicked, so clearing the other two does not run their handlers and
    // chooseTransport is called once.
    ui.radioNet->setChecked(false);
    ui.radioDynamicNet->setChecked(false);
    chooseTransport(kTypeBluetooth);
}

void TSettingWindow::on_radioNet_clicked()
{
    if (!ui.radioNet->isChecked())
        return;
    ui.radioBluetooth->setChecked(false);
    ui.radioDynamicNet->setChecked(false);
    chooseTransport(kTypeNet);
}

void TSettingWindow::on_radioDynamicNet_clicked()
{
    if (!ui.radioDynamicNet->isChecked())
        return;
    ui.radioBluetooth->setChecked(false);
    ui.radioNet->setChecked(false);
    chooseTransport(kTypeDynamicNet);
}

void TSettingWindow::on_btnSelect2208_clicked()
{
    // The chosen station comes back through device_setted; onDeviceSetted shows and stores it.
    auto *wizard = new R2208Setting(mServices.station);
    connect(wizard, &R2208Setting::device_setted, this, &TSettingWindow::onDeviceSetted);
    wizard->show();
}

void TSettingWindow::onDeviceSetted(QString name, QString addr)
{
    // Shown before it is stored, so the label names the chosen station even when the write fails
    // and is logged.
    ui.labelR2208Name->setText(name);
    if (!StationConfig::setStation(name, addr))
        qWarning().noquote() << QStringLiteral("cannot write the chosen station ") + name;
}

void TSettingWindow::onConnectStateChanged(int state)
{
    Q_UNUSED(state)
}

void TSettingWindow::onTerminalInfo(QString info)
{
    // Only the bt_name pair is used. If the station sends none, value() returns an empty string
    // and the label becomes blank, replacing the waiting text too.
    QMap<QString, QString> pairs;
    parseKeyValuePairs(info, pairs);
    ui.labelR2208Name->setText(pairs.value(QStringLiteral("bt_name")));
}

void TSettingWindow::onNetIpEditingFinished()
{
    const QString text = ui.lineEditNetIp->text().trimmed();
    const QString stored = StationConfig::netIp();
    // Nothing new: the field is tidied, and there is no warning, no write and no reconnection.
    // Merely passing through the field with the keyboard therefore leaves a working link alone.
    if (text == stored) {
        ui.lineEditNetIp->setText(stored);
        return;
    }
    // Empty text ends up here as well when an address is stored, so an address can be replaced but
    // not removed in this field.
    if (!isStationAddress(text)) {
        // Back to the stored address before the box takes the focus, which ends the editing
        // once more: that second end then finds nothing changed.
        ui.lineEditNetIp->setText(stored);
        qWarning().noquote() << QStringLiteral("not a station address: ") + text;
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                       QStringLiteral("基站地址无效，请输入数据基站的IP地址"));
        return;
    }
    ui.lineEditNetIp->setText(text);
    // Stored before any reconnection; if the write fails the running link is left as it is.
    if (!StationConfig::setNetIp(text)) {
        qWarning().noquote() << QStringLiteral("cannot write the station address ") + text;
        return;
    }
    qInfo().noquote() << QStringLiteral("station address: ") + text;
    // With another link type chosen the address is just kept, and it comes into play when the
    // wired radio is clicked.
    if (ui.radioNet->isChecked())
        mServices.station.connectDevice(QString());
}
