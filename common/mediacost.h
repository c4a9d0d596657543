#pragma once

#include <QString>

// What a media file will cost a player, read from the file's own structure before any demuxer
// sees it.
namespace MediaCost {

// Most bytes of attachments (fonts and other files a Matroska file carries) a played file may
// hold: a player reads every attachment into memory, several times over, whatever is shown.
constexpr qint64 kMaxAttachmentBytes = 32LL << 20;

// The bytes of the attachments of a Matroska (or WebM) file, from its top-level elements: 0 for a
// file without any, -1 for a file that is no Matroska file or cannot be read.
qint64 attachmentBytes(const QString &path);

} // namespace MediaCost
