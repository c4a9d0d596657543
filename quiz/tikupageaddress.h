#pragma once

#include <QString>

// Addresses of the platform's question-bank pages that the paper list opens in the preview.
// The platform's own text stays byte for byte; only what is added or replaced differs.
namespace TikuPageAddress {

// The page of a paper showing all its questions at once: "showAll=1" joined to the query with
// "&", or starting one with "?" when the address has none (before any "#" part).
QString previewUrl(const QString &paperUrl);

// The automatic paper composition page of the platform whose client base is `baseUrl`: each
// "/client" of the base's path becomes "/query/school/tiku/exam/autogenerateexam.htm". The
// scheme, host and port are left as they are, even when the host name begins with "client".
QString compositionUrl(const QString &baseUrl);

} // namespace TikuPageAddress
