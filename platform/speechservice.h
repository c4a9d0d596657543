#pragma once

#include <QList>

// The speech service (speech-dispatcher) that the speech engine connects to. The engine starts
// one of the user's own when none runs; that one outlives the program unless the program ends it,
// so the program notes which ran before it spoke and ends, on quitting, those it started.
namespace SpeechService {

// Process ids of this user's speech service servers.
QList<qint64> running();

// Ends the servers and the speech modules they started (each runs in a session of its own): asks
// them to stop, and kills what is still there after waitMs.
void end(const QList<qint64> &servers, int waitMs);

} // namespace SpeechService
