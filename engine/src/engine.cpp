// orrery: the default theme, constant-initialised so it is ready before any code runs
#include <orrery/scenes/nodes>

// clang-format off
orrery::theme DEFAULTTHEMECODE = {
    {{0, 200, 0, 180}, {100, 200, 100, 180}, {100, 255, 100, 255},    // booleanbutton
     {200, 0, 0, 180}, {200, 100, 100, 180}, {255, 100, 100, 255}},
    {{0, 0, 0, 0}, {255, 255, 255, 80}, {255, 255, 255, 160}},         // button
    {},                                                                 // booleantext
    {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},  // buttontext
    {255, 255, 255, 255},                                               // text
    {},                                                                 // buttonborder
    {},                                                                 // booleanborder
    {0, 0, 0, 0},                                                       // border
    {0, 0, 0, 0},                                                       // background
    {127, 0, 0, 127},                                                   // textfieldbg
    {},                                                                 // font
    {},                                                                 // slider
    {},                                                                 // handle
    {},                                                                 // checkbox
    {},                                                                 // checkboxchecked
    {255, 255, 255, 255},                                               // tint
};
// clang-format on

orrery::theme* orrery::DEFAULT = &DEFAULTTHEMECODE;
