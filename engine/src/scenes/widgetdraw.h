// orrery: what the widgets' sources share: the key events that edit, rectangles that show
// only when they have a colour, and whether a matrix moves anything
#ifndef ORRERY_WIDGETDRAW_H
#define ORRERY_WIDGETDRAW_H

#include <raylib.h>   // Required for: Rectangle, Color, Matrix, DrawRectangleRec(), DrawRectangleLinesEx()
#include <raymath.h>  // Required for: MatrixIdentity(), MatrixToFloatV()

#include <algorithm>     // Required for: std::equal()
#include <iterator>      // Required for: std::begin(), std::end()
#include <orrery/input>  // Required for: orrery::input::keyevent

namespace orrery::nodes::widgetdraw {

// A press or its repeat: what a held key does to a text or a slider
inline bool editing(const input::keyevent& k) {
    return k.action == input::PRESS || k.action == input::REPEAT;
}

// Rectangles in a clear colour cost a draw and show nothing: the default theme has many
inline void fill(Rectangle r, Color c) {
    if (c.a != 0) DrawRectangleRec(r, c);
}

inline void outline(Rectangle r, Color c) {
    if (c.a != 0) DrawRectangleLinesEx(r, 1, c);
}

inline bool identity(const Matrix& m) {
    const float16 a = MatrixToFloatV(m), one = MatrixToFloatV(MatrixIdentity());
    return std::equal(std::begin(a.v), std::end(a.v), std::begin(one.v));
}

}  // namespace orrery::nodes::widgetdraw

#endif  // ORRERY_WIDGETDRAW_H
