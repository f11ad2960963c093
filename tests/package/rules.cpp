// drift's rules without a window: the walls hold the square
#include <crier/term>
#include <cstdio>

#include "square.h"

crier::ErrorLevel crier::level(2);

int main() {
    // One row per rule: both keys cancel out, 2 - 4 = -2 is held at 0, and 302 + 4 = 306 is held
    // at 304.
    struct {
        float x;
        bool left, right;
        float want;
    } cases[] = {{152, false, true, 156},
                 {152, true, false, 148},
                 {2, true, false, 0},
                 {302, false, true, 304},
                 {152, true, true, 152}};
    int failed = 0;
    for (const auto& c : cases) {
        const float got = moved(c.x, c.left, c.right);
        // Exact comparison works here: these small whole numbers have no rounding in a float.
        if (got != c.want) {
            std::printf("moved(%g, %d, %d) = %g, not %g\n", double(c.x), c.left, c.right, double(got),
                        double(c.want));
            failed++;
        }
    }
    // A non-zero exit status tells the caller that a case failed.
    return failed > 0;
}
