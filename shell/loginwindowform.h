#pragma once

class ProgressBar;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class RoundTitleBar;

// The widgets of the login form, built in code: designed 440 x 578 for a 1920-pixel-wide screen and
// scaled at build time. Every widget carries the object name the form was designed with; the
// members are named after them. The window connects the form's signals itself.
class LoginWindowForm
{
public:
    // Builds the form as a child of `parent` at its top-left corner.
    void setupUi(QWidget *parent);

    QWidget *form = nullptr;
    RoundTitleBar *title_bar = nullptr;
    QWidget *widget = nullptr;

    QPushButton *btnAccountLogin = nullptr;
    QPushButton *btnQRCodeLogin = nullptr;
    QPushButton *btnAgentLogin = nullptr;
    QLabel *checkedAccountLogin = nullptr;
    QLabel *checkedQRCodeLogin = nullptr;
    QLabel *checkedAgentLogin = nullptr;

    QFrame *accountFrame = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *editUserName = nullptr;
    QLineEdit *editPassword = nullptr;
    QPushButton *btnUsedAccount = nullptr;
    QFrame *line = nullptr;
    QFrame *line_2 = nullptr;
    QPushButton *btnLogin = nullptr;
    ProgressBar *progressBar = nullptr;

    // The use-time panel: moved between the account frame and the tab container by the tabs.
    QWidget *useTimePanel = nullptr;
    QButtonGroup *groupTime = nullptr;
    QRadioButton *radioClassTime = nullptr;
    QRadioButton *radioMyGroup = nullptr;
    QRadioButton *radioLongTime = nullptr;
    QPushButton *buttonSubUseTime = nullptr;
    QLabel *labelMinutes = nullptr;
    QPushButton *buttonAddUseTime = nullptr;

    QFrame *qrcodeFrame = nullptr;
    QLabel *labelQRCode = nullptr;
    QLabel *labelQRCodeStatus = nullptr;
    QPushButton *btnReGetQRCode = nullptr;
    ProgressBar *qrcodeProgressBar = nullptr;
    QLabel *label_3 = nullptr;

    QComboBox *schoolBox = nullptr;
    QComboBox *classBox = nullptr;
    QPushButton *btnConfirm = nullptr;
};
