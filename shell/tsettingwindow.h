#pragma once

#include "shell/featureservices.h"
#include "shell/tsettingwindowform.h"

#include <QString>
#include <QWidget>

#include <functional>

// The teacher's settings panel "设置": the class this PC is configured for, how the data base
// station is reached and which station, team and seat management, six display and badge options,
// the version check, the screen size the layout is designed for and the data directory. Each
// change is written when it is made (the screen size when saved); what the owner must act on
// comes out as signals. A top-level window without parent, deleted on close.
class TSettingWindow : public QWidget
{
    Q_OBJECT
public:
    // Asks for a folder; returns the chosen one, empty when the teacher cancelled.
    using FolderChooser = std::function<QString(const QString &caption, const QString &startDir)>;

    explicit TSettingWindow(const FeatureServices &services, QWidget *parent = nullptr);

    // The folder dialog of "修改"; tests answer it without a dialog. An empty function restores
    // the platform's folder dialog.
    static void setFolderChooser(FolderChooser chooser);

    // "当前班级" as the panel shows it at construction: school, a line break and "-", class.
    static QString classLabelText(const QString &schoolName, const QString &className);
    // The same after a class was chosen in the panel: school + "-" + class.
    static QString changedClassLabelText(const QString &schoolName, const QString &className);
    // Whether text is an address the wired station can be reached at (IPv4 dotted quad or IPv6).
    static bool isStationAddress(const QString &text);

    const TSettingWindowForm &form() const { return ui; }

Q_SIGNALS:
    void screen_size_changed();
    void check_update();
    void data_dir_changed();
    void show_qrencode();

public Q_SLOTS:
    void onFindNewVersion(QString version, QString desc);
    void onNoNewVersion();
    void onCheckVersionFailed();
    void setIPodConnectStatus(bool connected);
    void on_btnSave_clicked();
    void on_btnCheckUpdate_clicked();
    void on_pushButton_clicked();
    void on_btnModifyClass_clicked();
    // The PC's class changed (an empty name: it was cleared).
    void onChangeClass(QString name, QString groupId);
    void on_btnSelect2208_clicked();
    void onDeviceSetted(QString name, QString addr);
    void on_btnRestoreDefault_clicked();
    void on_checkBoxHideStudentPic_toggled(bool checked);
    void on_radioBluetooth_clicked();
    void on_radioNet_clicked();
    void onConnectStateChanged(int state);
    void onTerminalInfo(QString info);
    void on_radioDynamicNet_clicked();
    void on_checkBoxOnlyBadge_clicked(bool checked);
    void on_checkBoxUseOldVersionExam_clicked(bool checked);
    void on_checkBoxPlayBadgeAudio_clicked(bool checked);
    void on_checkBoxPlayBadgeAnimation_clicked(bool checked);
    void on_btnReport_clicked();
    void on_labelIPodStatus_clicked();
    void on_btnSeatManage_clicked();
    void on_checkBoxDisplayOrvix_clicked(bool checked);
    void on_btnClearClass_clicked();
    // "基站地址" lost focus or took Return: a valid, changed address is stored and, while the
    // wired link is chosen, connected at once.
    void onNetIpEditingFinished();

private:
    FeatureServices mServices;
    void connectForm();
    void setupStation();
    // Writes the transport type, forgets the chosen station and rebuilds the link.
    void chooseTransport(const QString &type);

    TSettingWindowForm ui;
};
