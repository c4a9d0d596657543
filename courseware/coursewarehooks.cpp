#include "courseware/coursewarehooks.h"

void CoursewareHooks::install() {}
