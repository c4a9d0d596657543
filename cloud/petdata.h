#pragma once

#include <QObject>
#include <QString>

// One pet of the school's catalogue, filled by the catalogue reply. Windows keep pointers to it
// across catalogue updates, so the record lives as long as the process and a later catalogue
// updates it in place (see PetCatalogue).
class PetData : public QObject
{
public:
    explicit PetData(QObject *parent = nullptr);
    ~PetData() override;

    int id = 0;
    QString name;
    int type = 0;
    QString typeName;
    int maxLevel = 0;
};
