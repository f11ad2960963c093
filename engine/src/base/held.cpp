// orrery: the owners of GPU memory that orrery::run releases before the window closes
#include "base/held.h"

#include <algorithm>  // Required for: std::find_if()
#include <cstddef>    // Required for: size_t
#include <iterator>   // Required for: std::next()
#include <vector>     // Required for: std::vector

namespace {

struct owner {
    void* of;
    void (*release)(void*);
};

// Built on first use: stores and views may be made during static initialisation
std::vector<owner>& owners() {
    static std::vector<owner> all;
    return all;
}

}  // namespace

void orrery::held::hold(void* of, void (*release)(void*)) { owners().push_back({of, release}); }

void orrery::held::drop(void* of) {
    std::vector<owner>& all = owners();
    const auto it = std::find_if(all.rbegin(), all.rend(), [of](const owner& o) { return o.of == of; });
    if (it != all.rend()) all.erase(std::next(it).base());
}

void orrery::held::releaseall() {
    std::vector<owner>& all = owners();
    // By index: a release may itself make or drop an owner
    for (size_t i = all.size(); i > 0; i--)
        if (i <= all.size()) all[i - 1].release(all[i - 1].of);
}
