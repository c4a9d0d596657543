/*
 * Passes ownership of the root's children to mDropped before unlisting them.
 */
#include "cloud/coursewarestore.h"

void CourseWareStore::clear()
{
    for (CourseWare *child : qAsConst(root.mChildren))
        mDropped.emplace_back(child);
    root.mChildren.clear();
}
