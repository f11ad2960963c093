// The sprite node on real raylib: cropping, scaling, rotation, flips, tint and sheet animation
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <vector>

#include "allocations.h"
#include "window.h"

namespace {

using orrery::nodes::sprite;

// A sheet of four columns by two rows of 16-pixel cells, each its own colour
const Color CELLS[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                        {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 128, 0, 255}, {128, 0, 255, 255}};

// Each test gets a freshly uploaded sheet, freed again after its body. Sprites are handed the
// address of the fixture's texture, so none may be drawn once TearDown has run.
class sprites : public windowed {
protected:
    void SetUp() override {
        // Cell i lies in column i % 4 and row i / 4, so cell 6 starts at (32, 16). The upload
        // copies the pixels to the GPU, which is why the image can be unloaded straight after.
        Image im = GenImageColor(64, 32, BLANK);
        for (int i = 0; i < 8; i++) ImageDrawRectangle(&im, (i % 4) * 16, (i / 4) * 16, 16, 16, CELLS[i]);
        sheet = LoadTextureFromImage(im);
        UnloadImage(im);
    }
    void TearDown() override { UnloadTexture(sheet); }

    // Builds a new scene round the caller's sprite on each call, so a test can change the same
    // sprite and draw it again.
    static frame draw(sprite& s) {
        orrery::scene sc;
        sc.nodes = {&s};
        return render(sc);
    }
    Texture2D sheet{};
};

TEST_F(sprites, thewholetextureatitsownsizebydefault) {
    sprite s(&sheet, 10, 20);
    const frame f = draw(s);
    for (int i = 0; i < 8; i++) {
        // With the sprite at (10, 20), cell 6 must show at (10 + 2 * 16, 20 + 16) = (42, 36).
        EXPECT_EQ(f.bounds(CELLS[i]), (Rectangle{float(10 + (i % 4) * 16), float(20 + (i / 4) * 16), 16, 16}))
            << "cell " << i;
    }
}

TEST_F(sprites, asourcerectangleandascale) {
    const struct {
        // The source picks the cell by its corner: (48, 16) is column 3 of row 1, so cell 1 * 4 +
        // 3 = 7. A size of {0, 0} draws it at the source's own size.
        Rectangle source;
        Vector2 size;
        int cell;
        Rectangle drawn;
    } cases[] = {
        {{16, 0, 16, 16}, {0, 0}, 1, {30, 40, 16, 16}},
        {{16, 0, 16, 16}, {32, 48}, 1, {30, 40, 32, 48}},
        {{48, 16, 16, 16}, {8, 8}, 7, {30, 40, 8, 8}},
        {{0, 0, 16, 16}, {100, 0}, 0, {30, 40, 100, 16}},  // One side 0: that side at the source's size
    };
    for (const auto& c : cases) {
        sprite s(&sheet, 30, 40, c.size.x, c.size.y);
        s.source = c.source;
        const frame f = draw(s);
        EXPECT_EQ(f.bounds(CELLS[c.cell]), c.drawn) << c.source;
        // Bounds alone would accept a box with holes; a count equal to its area, 32 * 48 = 1536 in
        // the second case, shows it is filled.
        EXPECT_EQ(f.count(CELLS[c.cell]), int(c.drawn.width * c.drawn.height));
        // No pixel of a neighbouring cell may bleed in at the edges, even when the cell is scaled.
        for (int i = 0; i < 8; i++) {
            if (i == c.cell) continue;
            EXPECT_EQ(f.count(CELLS[i]), 0) << "cell " << i;
        }
    }
}

TEST_F(sprites, aquarterturnclockwiseaboutthecentre) {
    // The top row's first two cells, red left of green, 32 by 16 at (100, 100)
    sprite s(&sheet, 100, 100);
    s.source = {0, 0, 32, 16};
    // Red's middle lies 8 left of the centre (116, 108). With y pointing down, a clockwise quarter
    // turn carries it to 8 above, (116, 100), so its box starts at (108, 92).
    s.rotation = 90;
    const frame f = draw(s);
    // About the centre (116, 108): red now above green, 16 by 32 from (108, 92)
    EXPECT_EQ(f.bounds(CELLS[0]), (Rectangle{108, 92, 16, 16}));
    EXPECT_EQ(f.bounds(CELLS[1]), (Rectangle{108, 108, 16, 16}));
    // About the top-left corner it swings down and to the left of pos
    s.origin = {0, 0};
    // Round the corner a point (x, y) away goes to (-y, x): red's 0 to 16 both ways becomes -16 to
    // 0 across and 0 to 16 down, hence x = 84.
    const frame g = draw(s);
    EXPECT_EQ(g.bounds(CELLS[0]), (Rectangle{84, 100, 16, 16}));
    EXPECT_EQ(g.bounds(CELLS[1]), (Rectangle{84, 116, 16, 16}));
}

TEST_F(sprites, flipsmirrorinplace) {
    const struct {
        bool x, y;
        // The cells expected in three corners of the block 0, 1 over 4, 5. Flipping x swaps the
        // columns, flipping y the rows, and both together bring 5 to the top left, while the box
        // stays at (50, 60).
        int topleft, topright, bottomleft;
    } cases[] = {
        {false, false, 0, 1, 4}, {true, false, 1, 0, 5}, {false, true, 4, 5, 0}, {true, true, 5, 4, 1}};
    for (const auto& c : cases) {
        // Two by two cells from the sheet's corner, drawn at twice their size
        sprite s(&sheet, 50, 60, 64, 64);
        s.source = {0, 0, 32, 32};
        s.flipx = c.x;
        s.flipy = c.y;
        const frame f = draw(s);
        EXPECT_EQ(f.bounds(CELLS[c.topleft]), (Rectangle{50, 60, 32, 32})) << c.x << c.y;
        EXPECT_EQ(f.bounds(CELLS[c.topright]), (Rectangle{82, 60, 32, 32})) << c.x << c.y;
        EXPECT_EQ(f.bounds(CELLS[c.bottomleft]), (Rectangle{50, 92, 32, 32})) << c.x << c.y;
    }
}

TEST_F(sprites, thetintmultiplies) {
    sprite s(&sheet, 0, 0);
    s.source = {48, 0, 16, 16};  // Yellow
    // Channels multiply as fractions of 255: yellow (255, 255, 0) keeps its red, loses its green
    // to the tint's 0 and has no blue to give.
    s.tint = Color{255, 0, 255, 255};
    EXPECT_EQ(draw(s).bounds(Color{255, 0, 0, 255}), (Rectangle{0, 0, 16, 16}));
    s.tint = Color{128, 128, 128, 255};
    EXPECT_EQ(draw(s).at(5, 5), (Color{128, 128, 0, 255}));
}

TEST_F(sprites, nothingdrawnwithoutatextureoravalue) {
    const float nan = 0.0f / 0.0f;
    // Each case spoils a single value: a negative width, then NaN in the position, the size and
    // the rotation. All 400 * 300 pixels must stay black.
    const struct {
        Vector2 pos, size;
        float rotation;
    } cases[] = {
        {{0, 0}, {-16, 16}, 0}, {{nan, 0}, {0, 0}, 0}, {{0, 0}, {16, nan}, 0}, {{0, 0}, {0, 0}, nan}};
    for (const auto& c : cases) {
        sprite s(&sheet, c.pos.x, c.pos.y, c.size.x, c.size.y);
        s.rotation = c.rotation;
        EXPECT_EQ(draw(s).count(BLACK), 400 * 300);
    }
    // Without a texture there is no size to fall back on, and both tick and draw must cope with
    // the null pointer.
    sprite none(nullptr, 0, 0);
    none.tick();
    EXPECT_EQ(draw(none).count(BLACK), 400 * 300);
}

TEST_F(sprites, theframeafternticks) {
    // 10 frames a second at 60 ticks a second: a new frame every 6 ticks
    const struct {
        int ticks;
        bool loop;
        int frames, frame;
        // Rows that leave this out run at 60 ticks a second. At 0.25, three ticks make 0.75 s or
        // 7.5 frames at 10 a second, so frame 7 % 6 = 1: a single tick may pass several frames.
        double tickseconds = 1.0 / 60;
    } cases[] = {
        {0, true, 6, 0},       {5, true, 6, 0},       {6, true, 6, 1},       {35, true, 6, 5},
        {36, true, 6, 0},      {40, true, 6, 0},      {42, true, 6, 1},      {3606, true, 6, 1},
        {36, false, 6, 5},     {600, false, 6, 5},    {35, false, 6, 5},     {30, false, 6, 5},
        {29, false, 6, 4},     {48, true, 8, 0},      {60, true, 20, 2},      // 20 asked, 8 cells: 8 played
        {2, true, 6, 5, 0.25}, {3, true, 6, 1, 0.25}, {5, true, 6, 0, 0.25},  // A cycle of 2.4 ticks
    };
    // Looping wraps, so 3606 ticks give 601 frames and 601 % 6 = 1; without looping the last frame
    // stays, 5 from tick 30 on.
    for (const auto& c : cases) {
        sprite s(&sheet, 0, 0);
        s.columns = 4;
        s.rows = 2;
        s.frames = c.frames;
        s.fps = 10;
        s.loop = c.loop;
        s.tickseconds = c.tickseconds;
        for (int i = 0; i < c.ticks; i++) s.tick();
        EXPECT_EQ(s.frame(), c.frame) << c.ticks << " ticks, loop " << c.loop;
        const frame f = draw(s);
        EXPECT_EQ(f.bounds(CELLS[c.frame]), (Rectangle{0, 0, 16, 16})) << c.ticks << " ticks";
        // Every cell colour has a channel above 0, so counting pixels that are not black proves
        // that one cell is drawn and nothing else.
        EXPECT_EQ(f.countif([](Color p) { return p.r + p.g + p.b > 0; }), 16 * 16);
    }
}

TEST_F(sprites, thetickstepcomesfromtickseconds) {
    sprite s(&sheet, 0, 0);
    s.columns = 4;
    s.rows = 2;
    s.frames = 8;
    s.fps = 4;
    s.tickseconds = 0.25;  // Four ticks a second: one frame a tick
    for (int i = 0; i < 3; i++) s.tick();
    EXPECT_EQ(s.frame(), 3);
    // A step that is zero, negative, NaN or infinite must leave the time already gathered alone.
    // The same sprite takes them in turn, so damage from one would still show in the next.
    for (double bad : {0.0, -1.0, 0.0 / 0.0, 1.0 / 0.0}) {
        s.tickseconds = bad;
        s.tick();
        EXPECT_EQ(s.frame(), 3) << bad;
    }
    s.fps = 0;  // Stands still
    // The frame follows fps without a tick in between: at 0 it is the first frame, not the 3
    // reached before.
    EXPECT_EQ(s.frame(), 0);
}

TEST_F(sprites, asteadyframeallocatesnothing) {
    // The vector has its full size before any address is taken; growing it later would leave the
    // scene with dangling pointers.
    std::vector<sprite> many(100, sprite(&sheet, 0, 0));
    orrery::scene sc;
    for (sprite& s : many) {
        s.columns = 4;
        s.rows = 2;
        s.frames = 8;
        s.fps = 12;
        sc.nodes.push_back(&s);
    }
    // One frame runs before the count is taken, so whatever is allocated only the first time does
    // not matter.
    sc.tick();
    sc.draw();
    const size_t before = allocations();
    for (int i = 0; i < 10; i++) {
        sc.tick();
        sc.draw();
    }
    EXPECT_EQ(allocations(), before);
}

}  // namespace
