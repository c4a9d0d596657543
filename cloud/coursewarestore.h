#pragma once

#include "cloud/courseware.h"

#include <memory>
#include <vector>

// The teacher's courseware tree as the last list gave it. The root lives as long as the store,
// so the browser may keep it.
class CourseWareStore
{
public:
    // Empties the tree when another teacher's list arrives. Its nodes leave the tree but stay
    // alive, since the browser or the download queue may still hold them; the root keeps its name
    // and folder.
    void clear();

    CourseWare root;

private:
    // Subtrees of earlier teachers' lists.
    std::vector<std::unique_ptr<CourseWare>> mDropped;
};
