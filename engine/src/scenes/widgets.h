// orrery: what the widgets' sources share, their drawing helpers and what a key event means
#ifndef ORRERY_SCENES_WIDGETS_H
#define ORRERY_SCENES_WIDGETS_H

#include <raylib.h>   // Required for: Rectangle, Color, Texture2D, Matrix
#include <raymath.h>  // Required for: MatrixIdentity(), MatrixToFloatV()

#include <algorithm>     // Required for: std::equal()
#include <iterator>      // Required for: std::begin(), std::end()
#include <orrery/input>  // Required for: orrery::input::keyevent, PRESS, REPEAT

namespace orrery::nodes {

void fill(Rectangle r, Color c);                            // A rectangle, skipped when its colour is clear
void outline(Rectangle r, Color c);                         // Its outline, one pixel, skipped the same way
void stretch(const Texture2D& t, Rectangle r, Color tint);  // A texture stretched over r

// A key event that edits or moves: a press or its repeat
inline bool editing(const input::keyevent& k) {
    return k.action == input::PRESS || k.action == input::REPEAT;
}

// Whether a matrix moves nothing: a widget drawn through it is in the frame's own pixels
inline bool identity(const Matrix& m) {
    const float16 a = MatrixToFloatV(m), one = MatrixToFloatV(MatrixIdentity());
    return std::equal(std::begin(a.v), std::end(a.v), std::begin(one.v));
}

}  // namespace orrery::nodes

#endif  // ORRERY_SCENES_WIDGETS_H
