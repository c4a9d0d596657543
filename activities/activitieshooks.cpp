#include "activities/activitieshooks.h"

void ActivitiesHooks::install() {}
