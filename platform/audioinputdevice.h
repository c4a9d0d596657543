#pragma once

#include <QMetaType>
#include <QString>

// One input device as the capture plugin names it: `id` is what the plugin finds it again by,
// `name` what the teacher reads. A default-constructed device is the null device.
struct AudioInputDevice
{
    QString id;
    QString name;

    bool isNull() const { return id.isEmpty(); }
    bool operator==(const AudioInputDevice &o) const { return id == o.id; }
    bool operator!=(const AudioInputDevice &o) const { return id != o.id; }
};

Q_DECLARE_METATYPE(AudioInputDevice)
