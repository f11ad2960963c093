// orrery: what the physics' sources share of Box2D's units: its radians beside the degrees a
// game gives, and the test every number given passes before Box2D sees it
#ifndef ORRERY_PHYSICS_UNITS_H
#define ORRERY_PHYSICS_UNITS_H

#include <raylib.h>  // Required for: Vector2

#include <cmath>  // Required for: std::isfinite()

namespace orrery::physics {

constexpr float DEGREES = 57.29577951308232f;  // A radian's

inline bool finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace orrery::physics

#endif  // ORRERY_PHYSICS_UNITS_H
