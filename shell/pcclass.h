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

    explicit PcClass(Settings &settings, QObject *parent = nullptr);

    QString name() const;
    QString groupId() const;
    // Both from one moment (any thread): two separate reads may straddle a change and pair one
    // class's name with another's id.
    struct Value
    {
        QString name;
        QString groupId;
    };
    Value value() const;

    // Stores the class and tells it; a class already set is told again (a phone that repeats its
    // /install is answered the same way). False when the class could not be stored: it is in use
    // until the program ends all the same (the teacher chose it), and `not_stored` says so.
    bool set(const QString &name, const QString &groupId, Source source);
    // No class: stored as empty (with its school), then told as an empty name and id.
    bool clear(Source source = AtThePc);

Q_SIGNALS:
    void changed(const QString &name, const QString &groupId, PcClass::Source source);
    // The class changed, but its file could not be written: the next start would not know it.
    void not_stored(const QString &file);

private:
    void tellNotStored();

    Settings &mSettings;
};
