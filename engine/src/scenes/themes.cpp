// orrery: the ready-made themes, constant-initialised so they are ready before any code runs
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

// For a light backdrop: dark text, opaque grey buttons, a white text box
// clang-format off
orrery::theme LIGHTTHEMECODE = {
    {{40, 150, 60, 255}, {60, 175, 80, 255}, {30, 120, 45, 255},      // booleanbutton
     {190, 60, 60, 255}, {215, 85, 85, 255}, {160, 40, 40, 255}},
    {{210, 210, 220, 255}, {190, 190, 205, 255}, {160, 160, 180, 255}},  // button
    {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},   // booleantext
     {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    {{30, 30, 40, 255}, {30, 30, 40, 255}, {30, 30, 40, 255}},           // buttontext
    {30, 30, 40, 255},                                                  // text
    {{120, 120, 140, 255}, {70, 70, 90, 255}, {40, 40, 60, 255}},        // buttonborder
    {{20, 90, 35, 255}, {20, 90, 35, 255}, {20, 90, 35, 255},            // booleanborder
     {120, 30, 30, 255}, {120, 30, 30, 255}, {120, 30, 30, 255}},
    {120, 120, 140, 255},                                               // border
    {0, 0, 0, 0},                                                       // background
    {255, 255, 255, 255},                                               // textfieldbg
    {},                                                                 // font
    {},                                                                 // slider
    {},                                                                 // handle
    {},                                                                 // checkbox
    {},                                                                 // checkboxchecked
    {255, 255, 255, 255},                                               // tint
};
// clang-format on

orrery::theme* orrery::LIGHT = &LIGHTTHEMECODE;
