#pragma once

#include <QObject>
#include <QString>

class Settings;

// The class this PC is set up for, and its one owner. Every way of changing it goes through here:
// the class chosen in the login's class choice (from either settings window or the new-school-year
// question), "清除班级" and a phone's /install. The class is stored first (install_info.conf,
// synced) and told after, so nothing shows or tells a class that an end of the program would lose;
// the strip, the class board, the LAN discovery, the station question and an open settings window
// listen to `changed`. GUI thread only (the discovery thread hears it queued).
class PcClass : public QObject
{
    Q_OBJECT
public:
    // Who changed the class: the teacher at this PC, or the teacher's phone. Only the first may be
    // asked more about it there and then (whether the station should follow).
    enum Source { AtThePc, FromPhone };
    Q_ENUM(Source)

    // The program's one, on the process's settings.
    static PcClass *instance();

    explicit PcClass(Settings &settings, QObject *parent = nullptr);

    QString name() const;
    QString groupId() const;

    // Stores the class and tells it; a class already set is told again (a phone that repeats its
    // /install is answered the same way).
    void set(const QString &name, const QString &groupId, Source source);
    // No class: stored as empty (with its school), then told as an empty name and id.
    void clear(Source source = AtThePc);

Q_SIGNALS:
    void changed(const QString &name, const QString &groupId, PcClass::Source source);

private:
    Settings &mSettings;
};
