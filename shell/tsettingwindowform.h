#pragma once

class ILabel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The widgets of the settings panel, built in code: designed 574 x 769 for a 1920-pixel-wide
// screen and scaled at build time. Every widget carries the object name the form was designed
// with and the member is named after it. The panel connects the signals itself.
class TSettingWindowForm
{
public:
    static constexpr int kWidth = 574;
    static constexpr int kHeight = 769;

    // Builds the form as children of `window` and gives the window its fixed, scaled size.
    void setupUi(QWidget *window);

    // Class.
    QGroupBox *groupBox_4 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *labelClassName = nullptr;
    QPushButton *btnModifyClass = nullptr;
    QPushButton *btnClearClass = nullptr;

    // Station: how it is reached, the wired station's address, and which station.
    QGroupBox *groupBox = nullptr;
    QRadioButton *radioBluetooth = nullptr;
    QRadioButton *radioNet = nullptr;
    QRadioButton *radioDynamicNet = nullptr;
    QLabel *labelNetIp = nullptr;
    QLineEdit *lineEditNetIp = nullptr;
    QLabel *label = nullptr;
    QLabel *labelR2208Name = nullptr;
    QPushButton *btnSelect2208 = nullptr;

    // Teams and seats.
    QGroupBox *groupBox_7 = nullptr;
    QLabel *label_6 = nullptr;
    QPushButton *btnSeatManage = nullptr;

    // Options.
    QGroupBox *groupBox_6 = nullptr;
    QCheckBox *checkBoxHideStudentPic = nullptr;
    QCheckBox *checkBoxOnlyBadge = nullptr;
    QCheckBox *checkBoxUseOldVersionExam = nullptr;
    QCheckBox *checkBoxPlayBadgeAudio = nullptr;
    QCheckBox *checkBoxDisplayOrvix = nullptr;
    QCheckBox *checkBoxPlayBadgeAnimation = nullptr;

    // Version.
    QGroupBox *groupBox_3 = nullptr;
    QLabel *labelVersion = nullptr;
    QPushButton *btnCheckUpdate = nullptr;

    // Data directory.
    QGroupBox *groupBox_2 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *labelDataDir = nullptr;
    QPushButton *pushButton = nullptr;

    // Screen size.
    QGroupBox *groupBox_5 = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *lineEditWidth = nullptr;
    QLabel *label_5 = nullptr;
    QLineEdit *lineEditHeight = nullptr;
    QPushButton *btnRestoreDefault = nullptr;
    QPushButton *btnSave = nullptr;

    // Service contact.
    QLabel *labelServiceQRCode = nullptr;
    QLabel *label_7 = nullptr;

    // Built but kept hidden by the panel.
    QPushButton *btnReport = nullptr;
    ILabel *labelIPodStatus = nullptr;
};
