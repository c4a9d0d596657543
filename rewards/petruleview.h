#pragma once

#include "shell/featureservices.h"

#include <QList>
#include <QString>
#include <QWidget>

struct GrowRule;

// "萌宠乐园规则说明": the full-screen sheet that explains the class-pet scheme in four sections, with
// the table of the school's level thresholds (adopting first, then each level up to the fully
// raised pet). Built whole at construction from the school's pet settings; a click on the dimmed
// area or the close button closes it, and it deletes itself.
class PetRuleView : public QWidget
{
    Q_OBJECT
public:
    PetRuleView(const FeatureServices &services, QWidget *parent = nullptr);

    // One row of the level table.
    struct LevelRow
    {
        QString from;
        QString to;
        QString score;
        QString colour;
    };
    // The adoption rule first, then the growth rules in their order; maxLevel marks the level at
    // which a pet is fully raised.
    static QList<LevelRow> levelRows(const GrowRule &adoptRule, const QList<GrowRule> &growRules,
                                     int maxLevel);

private:
    FeatureServices mServices;
    QWidget *buildSheet(QWidget *parent);
    QWidget *buildLevelTable();
};
