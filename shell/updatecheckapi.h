#pragma once

#include <QByteArray>
#include <QString>

// The school platform's version service, read by the in-program update. Two plain GET answers in
// JSON: the first names where the version record lies, the second is the record. Only the bodies
// count; the HTTP status of either is not looked at.
class UpdateCheckApi
{
public:
    // `upgrade/url` of version.ini when the key is absent: the version service on the host (scheme
    // and port too) of server.ini's url/base_url.
    static QString defaultUrl();

    // The first answer: {"code", "msg", "obj": {"url"}}.
    struct VersionUrlAnswer
    {
        // Empty when the body is a JSON object; the parser's words otherwise.
        QString jsonError;
        int code = 0;
        QString msg;
        QString url;
    };
    static VersionUrlAnswer parseVersionUrl(const QByteArray &body);

    // The second answer, one object; a missing member reads as 0 or empty.
    struct VersionRecord
    {
        int versionCode = 0;
        QString versionName;
        QString desc;
        QString url;
        QString md5;
        QString cdnUrl;
    };
    // False with the parser's words in *jsonError when the body is no JSON object.
    static bool parseVersionRecord(const QByteArray &body, VersionRecord *record, QString *jsonError);

    // Where the release file comes from: the CDN address unless it is empty, else the address.
    static QString downloadAddress(const VersionRecord &record);
    // Whether the platform's address may be fetched: http and https only. A file:, ftp: or data:
    // address in a reply would make the check read whatever it names.
    static bool isWebAddress(const QString &address);
    // The release file's name: the text after the last "/" of the address, or "answer_update.exe"
    // when there is no "/" or only one in the first place. It is the server's text: the caller
    // checks that it stays inside its folder.
    static QString releaseFileName(const QString &address);
};
