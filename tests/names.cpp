// Every public header in a game that uses orrery's namespaces whole and has controls of its
// own named LEFT and RIGHT: no name of orrery's is ambiguous there. It is checked by
// compiling; the test reads the names that once clashed
#include <orrery/actions>
#include <orrery/assets>
#include <orrery/audio>
#include <orrery/clock>
#include <orrery/compare>
#include <orrery/glyphs>
#include <orrery/input>
#include <orrery/loop>
#include <orrery/options>
#include <orrery/overlay>
#include <orrery/program>
#include <orrery/random>
#include <orrery/render>
#include <orrery/replay>
#include <orrery/scenes/batch>
#include <orrery/scenes/branch>
#include <orrery/scenes/camera>
#include <orrery/scenes/collision>
#include <orrery/scenes/group>
#include <orrery/scenes/node2d>
#include <orrery/scenes/nodes>
#include <orrery/scenes/particles>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/tiled>
#include <orrery/scenes/widgets>
#include <orrery/settings>
#include <orrery/tilemap>
#include <orrery/timer>
#include <orrery/tween>
#include <orrery/view>

#include <gtest/gtest.h>

using namespace orrery;
using namespace orrery::nodes;

namespace {

enum control : int32_t { LEFT, RIGHT, JUMP };

}  // namespace

TEST(names, nonameoforrerysclashesinagameusingitsnamespaces) {
    EXPECT_EQ(LASTFRAME.drawn, nodes::LASTFRAME.drawn);
    EXPECT_EQ(RIGHT - LEFT, 1);
    EXPECT_EQ(options{}.at, shotmoment::LASTFRAME);
    label l;
    EXPECT_EQ(l.align, alignment::LEFT);
}
