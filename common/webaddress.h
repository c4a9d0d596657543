#pragma once

#include <QString>

// Whether a location names something on the web (http or https, in any case, with a host)
// rather than a file here. Every place that tells the two apart asks this.
bool isWebAddress(const QString &location);
