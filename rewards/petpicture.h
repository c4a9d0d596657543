#pragma once

#include "foundation/scaledimage.h"

#include <QString>

class QLabel;

// Shows a pet's picture from the pet archive (downloaded from the platform) in the label, fitted
// into a square of `side` logical pixels: decoded off the GUI thread within the bounds of a
// picture from outside. The read the label had under way before (`previous`) is cancelled; the
// label is empty until the picture is read, and stays empty when it cannot be. An empty path
// leaves it empty.
ScaledImage::CancelFlag showPetPicture(QLabel *label, const QString &path, int side,
                                       const ScaledImage::CancelFlag &previous);
