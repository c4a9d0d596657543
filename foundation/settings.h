#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

// A remembered login account; the password is plain only in memory.
struct UsedAccount
{
    QString name;
    QString password;
};

// The user settings of the main program, kept in settings.ini, install_info.conf and
// used_account.conf in the data directory. The screen size, the configured class and school and
// the six switches are read once and then changed only through the setters; every other value is
// read from its file on each call. Setters write and sync at once.
//
// The phone discovery server reads the configured class on its own thread, so the class name and
// group id are guarded by a lock; everything else belongs to the GUI thread.
class Settings : public QObject
{
    Q_OBJECT
public:
    static Settings *instance();

    // Settings over the files in `dataDir`. The program uses instance(), which reads the data
    // directory; tests build their own over a temporary folder.
    explicit Settings(const QString &dataDir, QObject *parent = nullptr);

    // Per-teacher values need the id of the logged-in teacher (0 or more, -1 while nobody is
    // logged in), which the cloud client knows. It sets this provider when it is created; until
    // then nobody counts as logged in.
    static void setLoginUserIdProvider(std::function<int()> provider);

    int screenWidth() const { return mScreenWidth; }
    // The screen height less the status strip along the bottom.
    int usableScreenHeight() const;
    QString className() const;
    QString groupId() const;
    // Both class values from one moment: two separate reads may straddle a change made on the
    // discovery thread and pair one class's name with another's group id.
    void classInfo(QString &name, QString &groupId) const;
    int schoolId() const { return mSchoolId; }
    QString schoolName() const { return mSchoolName; }
    bool displayStudentImage() const { return mDisplayStudentImage; }
    bool onlyBadge() const { return mOnlyBadge; }
    bool useOldVersionExam() const { return mUseOldVersionExam; }
    bool playBadgeAudio() const { return mPlayBadgeAudio; }
    bool displayOrvix() const { return mDisplayOrvix; }
    bool playBadgeAnimation() const { return mPlayBadgeAnimation; }

    QPoint floatActionPos(const QString &key, const QPoint &defaultPos) const;
    // The stored height of the floating button, per teacher while one is logged in; a value
    // outside 0..screen height gives defaultY.
    int floatPosY(int defaultY) const;
    int lastLoginType() const;
    // The version code of the last update announced while this account could not write the
    // installation: the teacher was told once, and is not asked again for it.
    int unwritableUpdateTold() const;
    void setUnwritableUpdateTold(int versionCode);
    int loginTimeUseSelect() const;
    int loginTimeUseMy() const;
    // kind: "Word", "PPT", "Media", "PDF" or "Picture".
    QString programPath(const QString &kind) const;
    // 1 to 5; anything else stored reads as 1.
    int studentDisplaySize() const;
    QString level() const;
    QString subject() const;
    // Counts how often the tip to change the configured class was shown, up to 3; returns the
    // count before this call.
    int increaseModifyClassTip(int year, int groupId, int userId);
    // Appends the remembered accounts in their stored order.
    void loadUsedAccounts(QList<UsedAccount> &accounts) const;

    void setDisplayStudentImage(bool enabled);
    void setOnlyBadge(bool enabled);
    void setUseOldVersionExam(bool enabled);
    void setPlayBadgeAudio(bool enabled);
    void setDisplayOrvix(bool enabled);
    void setPlayBadgeAnimation(bool enabled);
    // Whether the text is a class id the settings keep: a whole number above 0 (a stored class
    // with any other id is read back as no class).
    static bool isClassId(const QString &groupId);
    void setSchoolId(int id);
    void setSchoolName(const QString &name);
    void setFloatActionPos(const QString &key, int x, int y);
    void setFloatPosY(int y);
    void setLastLoginType(int type);
    void setLoginTimeUseSelect(int value);
    void setLoginTimeUseMy(int minutes);
    void setStudentDisplaySize(int size);
    // Only while a teacher is logged in; otherwise nothing is written.
    void setLevelAndSubject(const QString &level, const QString &subject);
    // Keeps the first ten, in order, with the passwords encrypted.
    void saveUsedAccounts(const QList<UsedAccount> &accounts);
    // Re-reads the screen size after the settings panel has written a new one.
    void reloadScreenSize();
    // The screen size the layout is designed for, written to screen/width and screen/height.
    void setScreenSize(int width, int height);
    // Removes both screen keys, so the primary screen's size is followed again.
    void clearScreenSize();
    // The external programs by kind (see programPath); false when settings.ini could not take
    // them (the earlier file is kept).
    bool setProgramPaths(const QMap<QString, QString> &pathsByKind);

    QString settingsFile() const;
    QString installInfoFile() const;
    QString usedAccountFile() const;

Q_SIGNALS:
    void only_badge_changed(bool enabled);

private:
    static int loginUserId();
    void readScreenSize();
    void writeSwitch(const char *key, bool enabled, bool *member);

    const QString mDir;
    int mScreenWidth = 800;
    int mScreenHeight = 600;
    // The PC's class is written by its owner alone (PcClass, which tells everything that shows
    // it); both return whether the file was stored.
    friend class PcClass;
    bool setClassInfo(const QString &name, const QString &groupId);
    // Also forgets the school and the tips to change the class.
    bool clearClassInfo();

    mutable QMutex mClassLock;
    QString mClassName;
    QString mGroupId;
    int mSchoolId = -1;
    QString mSchoolName;
    bool mDisplayStudentImage = false;
    bool mOnlyBadge = false;
    bool mUseOldVersionExam = false;
    bool mPlayBadgeAudio = false;
    bool mDisplayOrvix = false;
    bool mPlayBadgeAnimation = false;
};
