#pragma once

#include <QString>
#include <QUrl>

// Where the class board asks for the current board of a class. The board lives beside the
// platform's client API: server.ini's url/base_url with "quindo/client" read as "ad/cmd". Without
// a platform configured there is no board to ask for: both are empty.
class BoardContentApi
{
public:
    static QString baseUrl();
    // "<base>/orvixboard.htm?version=1&source=pc&groupId=<groupId>".
    static QUrl requestUrl(const QString &groupId);
};
