// Finding the world objects of one kind that are alive: for the tests of the
// enemies and the bosses.
#pragma once

#include <vector>

#include "app/Obj.h"
#include "world/All.h"

namespace testworld {

// Every live world object of class T, in registry (address) order.
template <class T> std::vector<T*> alive() {
    std::vector<T*> found;
    for (All* object : obj.objectRegistry) {
        if (T* match = dynamic_cast<T*>(object)) found.push_back(match);
    }
    return found;
}

// The objects of class T that are alive now but were not in `before`.
template <class T> std::vector<T*> newSince(const std::vector<T*>& before) {
    std::vector<T*> fresh;
    for (T* object : alive<T>()) {
        bool old = false;
        for (T* seen : before)
            old = old || seen == object;
        if (!old) fresh.push_back(object);
    }
    return fresh;
}

} // namespace testworld
