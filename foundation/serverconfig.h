#pragma once

#include <QString>

// server.ini: where the school's platform is, the shared secrets
// that a school may change on its server and the bounds of the phone's command server. Every key
// is named here once; each call reads the file afresh, so an edited file takes effect without a
// restart.
namespace ServerConfig {

// Installed as the Debian package (the program in /usr/lib/answer), the school's settings are the
// package's configuration file /etc/answer/server.ini: kept on upgrade, removed on purge, and out
// of the folder the package replaces. A folder installation keeps them beside the program.
inline constexpr char kPackageFolder[] = "/usr/lib/answer";
inline constexpr char kPackageSettings[] = "/etc/answer/server.ini";
// The settings' file for a program in appDir.
QString pathFor(const QString &appDir, const QString &packageFolder = QLatin1String(kPackageFolder),
                const QString &packageSettings = QLatin1String(kPackageSettings));

struct Key
{
    const char *name;
    const char *fallback;
};

// The platform's client API. None is built in: until a school's (or the demo's) address is set
// here the program reaches no platform and says so.
inline constexpr Key kBaseUrl{"url/base_url", ""};
// The credential cipher: 16 ASCII characters each.
inline constexpr Key kCipherKey{"cipher/key", "Qm7tWx2nPv8rKc4e"};
inline constexpr Key kCipherIv{"cipher/iv", "Hy5gTe3uWq9zNb6s"};
// The timetable request's signing constant: 16 ASCII letters and digits.
inline constexpr Key kTimetableSignKey{"timetable/sign_key", "Kd8fQ2wLz5Rt7YbN"};
// The largest request body the phone's command server takes, in bytes: room for a phone's video.
inline constexpr Key kPhoneMaxBodyBytes{"phone/max_body_bytes", "1073741824"};
// Open connections to the phone's command server from one address, and from all together: far
// above what a class of phones opens, so that one host cannot take the server from the others.
inline constexpr Key kPhoneMaxConnectionsPerPeer{"phone/max_connections_per_peer", "32"};
inline constexpr Key kPhoneMaxConnections{"phone/max_connections", "256"};
// The bytes that the files phones upload may take in all (every upload folder together); past it
// the oldest of them are removed to make room for a new one.
inline constexpr Key kPhoneFolderQuotaBytes{"phone/folder_quota_bytes", "4294967296"};
// Where the settings' support code leads (the school's or the reseller's support page); none is
// built in, and without one the settings show no code.
inline constexpr Key kSupportUrl{"support/url", ""};
// The largest reply of the platform's API the cloud client reads, in bytes; a longer one fails.
// The largest class list or catalogue is a few megabytes.
inline constexpr Key kReplyMaxBytes{"url/max_reply_bytes", "33554432"};
// Bounds of an archive the program unpacks (the pet pictures): the bytes of all its files, the
// number of its entries, and how many times its packed size one entry of over a megabyte may
// unpack to. An archive past any of them is refused whole.
inline constexpr Key kUnzipMaxTotalBytes{"unzip/max_total_bytes", "1073741824"};
inline constexpr Key kUnzipMaxEntries{"unzip/max_entries", "20000"};
inline constexpr Key kUnzipMaxRatio{"unzip/max_ratio", "100"};
// The support FTP server that takes the teacher's problem reports. None is built in: while the
// host is empty a report cannot be sent. The password is never logged or shown.
inline constexpr Key kReportFtpHost{"report/ftp_host", ""};
inline constexpr Key kReportFtpPort{"report/ftp_port", "21"};
inline constexpr Key kReportFtpUser{"report/ftp_user", ""};
inline constexpr Key kReportFtpPassword{"report/ftp_password", ""};

// The file's path.
QString path();
// The key's value, or its fallback when the file lacks it.
QString value(const Key &key);
// The key's value as written, empty when the file lacks it.
QString rawValue(const Key &key);
// The key's value as a whole number above 0; the fallback, with a warning in the log, when the
// file holds anything else there.
qint64 positiveNumber(const Key &key);

} // namespace ServerConfig
