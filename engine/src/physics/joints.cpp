// orrery: the physics' joints on Box2D: the kinds a game asks for, made, read and steered
#include <box2d/box2d.h>  // Required for: b2RevoluteJointDef, b2DistanceJointDef, b2MouseJoint, ...

#include <cmath>           // Required for: std::isfinite()
#include <crier/term>      // Required for: crier::error()
#include <orrery/physics>  // Required for: orrery::physics::world, joint, jointdef

#include "physics/units.h"  // Required for: orrery::physics::DEGREES, orrery::physics::finite()

namespace orrery::physics {

// Like the other makers below, it only fills in a description: bodies and numbers go unchecked
// until world::add, which refuses a bad one with an error and a null. Points are in world pixels,
// not relative to either body.
jointdef revolute(body* a, body* b, Vector2 anchor) {
    jointdef d;
    d.kind = REVOLUTE;
    d.a = a, d.b = b, d.anchor = anchor;
    return d;
}
jointdef distance(body* a, body* b, Vector2 ona, Vector2 onb) {
    jointdef d;
    d.kind = DISTANCE;
    d.a = a, d.b = b, d.anchor = ona, d.anchorb = onb;
    return d;
}
jointdef prismatic(body* a, body* b, Vector2 anchor, Vector2 axis) {
    jointdef d;
    d.kind = PRISMATIC;
    d.a = a, d.b = b, d.anchor = anchor, d.axis = axis;
    return d;
}
jointdef weld(body* a, body* b, Vector2 anchor) {
    jointdef d;
    d.kind = WELD;
    d.a = a, d.b = b, d.anchor = anchor;
    return d;
}
// The 4 hertz makes it sprung from the start; a caller who sets hertz to 0 before adding it gets a
// wheel with no spring along its axis.
jointdef wheel(body* a, body* b, Vector2 anchor, Vector2 axis) {
    jointdef d;
    d.kind = WHEEL;
    d.a = a, d.b = b, d.anchor = anchor, d.axis = axis;
    d.hertz = 4;
    return d;
}
jointdef rope(body* a, body* b, Vector2 ona, Vector2 onb, float maxlength) {
    jointdef d;
    d.kind = ROPE;
    d.a = a, d.b = b, d.anchor = ona, d.anchorb = onb, d.maxlength = maxlength;
    return d;
}
// Only b is set, since world::add puts its own ground body at the other end; at is both the point
// grabbed on b and the first target.
jointdef mouse(body* b, Vector2 at, float maxforce) {
    jointdef d;
    d.kind = MOUSE;
    d.b = b, d.anchorb = at, d.maxforce = maxforce;
    d.hertz = 5;
    return d;
}

// Every refusal comes before links grows, so a refused def leaves no half-made joint behind.
joint* world::add(const jointdef& def, std::string name) {
    const auto refuse = [&name](const char* why) {
        crier::error("physics: joint \"%s\": %s; no joint made", name.c_str(), why);
        return nullptr;
    };
    // The ground is made for the first mouse joint and shared by later ones. Should it fail to be
    // made, the null check below refuses the joint.
    if (def.kind == MOUSE && ground == nullptr) {
        ground = add(bodydef{STATIC}, "ground");
    }
    body* a = def.kind == MOUSE ? ground : def.a;
    body* b = def.b;
    if (a == nullptr || b == nullptr) return refuse("a body is missing");
    if (a->owner != this || b->owner != this) return refuse("a body of another world");
    if (a->dead || b->dead) return refuse("a body already destroyed");
    if (a == b) return refuse("both ends on one body");
    // This has to come before the range checks: any comparison with NaN is false, so a NaN limit
    // or force would pass them.
    if (!finite(def.anchor) || !finite(def.anchorb) || !finite(def.axis) || !std::isfinite(def.length) ||
        !std::isfinite(def.minlength) || !std::isfinite(def.maxlength) || !std::isfinite(def.lower) ||
        !std::isfinite(def.upper) || !std::isfinite(def.speed) || !std::isfinite(def.maxforce) ||
        !std::isfinite(def.hertz) || !std::isfinite(def.dampingratio))
        return refuse("a value is NaN or infinite");
    if (def.limit && def.lower > def.upper) return refuse("a lower limit above the upper");
    // Speed is left out on purpose of this check: its sign is the motor's direction.
    if (def.maxforce < 0 || def.hertz < 0 || def.dampingratio < 0)
        return refuse("a force, frequency or damping below 0");
    // Scale is pixels to a metre. Lengths and forces divide by it once, torques twice, as they
    // hold a length squared: at scale 50, a maxforce of 5000 becomes 100 as a force but 2 as a
    // torque.
    const float s = scale;
    const auto metres = [s](Vector2 p) { return b2Vec2(p.x / s, p.y / s); };
    const float slop = b2_linearSlop * s;
    float hz = def.hertz, stiffness = 0, damping = 0;
    // All the defs live outside the switch because d points at one of them until CreateJoint has
    // read it.
    b2RevoluteJointDef revolutedef;
    b2DistanceJointDef distancedef;
    b2PrismaticJointDef prismaticdef;
    b2WeldJointDef welddef;
    b2WheelJointDef wheeldef;
    b2MouseJointDef mousedef;
    b2JointDef* d = nullptr;
    switch (def.kind) {
        case REVOLUTE:
            // Initialize takes the bodies as they stand now, so this pose is angle 0 and the
            // limits count from it.
            revolutedef.Initialize(a->raw, b->raw, metres(def.anchor));
            revolutedef.enableLimit = def.limit;
            revolutedef.lowerAngle = def.lower / DEGREES;
            revolutedef.upperAngle = def.upper / DEGREES;
            revolutedef.enableMotor = def.motor;
            revolutedef.motorSpeed = def.speed / DEGREES;
            revolutedef.maxMotorTorque = def.maxforce / (s * s);
            d = &revolutedef;
            break;
        case DISTANCE:
        case ROPE: {
            distancedef.Initialize(a->raw, b->raw, metres(def.anchor), metres(def.anchorb));
            // Initialize has just measured the gap between the anchors in metres; a negative
            // length in the def means keep that gap.
            const float between = distancedef.length * s;
            float length = def.length >= 0 ? def.length : between;
            float lo = def.minlength, hi = def.maxlength;
            if (def.kind == ROPE) {
                if (!(def.maxlength >= slop))
                    return refuse("a rope's maxlength is below Box2D's least length");
                // A rope is only an upper limit: slack from 0 to maxlength, with hertz ignored so
                // that no spring pulls it in.
                length = hi, lo = 0, hz = 0;
            } else if (hz > 0) {
                // A spring needs room between its limits, as Box2D holds the joint rigid where
                // they are equal; a limit not given, below 0, is therefore left wide open.
                lo = lo >= 0 ? lo : 0;
                hi = hi >= 0 ? hi : 1e6f * s;  // As far as a world reaches
            } else {
                // Without a spring, a limit not given is the length itself. Length 100 alone makes
                // a rigid rod; with maxlength 150 it slides freely from 100 to 150.
                lo = lo >= 0 ? lo : length;
                hi = hi >= 0 ? hi : length;
            }
            // A default can cause this too: length 100 with only minlength 120 and no spring gives
            // 120 to 100.
            if (lo > hi) return refuse("a minlength above the maxlength");
            // Only a rigid rod needs a least length; a spring or a slack range may rest at 0.
            if (length < slop && lo == hi) return refuse("a length below Box2D's least length");
            distancedef.length = length / s;
            distancedef.minLength = lo / s;
            distancedef.maxLength = hi / s;
            // The stiffness is worked out from the bodies' masses at this moment, so a later
            // change of mass changes the frequency.
            if (hz > 0) b2LinearStiffness(stiffness, damping, hz, def.dampingratio, a->raw, b->raw);
            distancedef.stiffness = stiffness;
            distancedef.damping = damping;
            d = &distancedef;
            break;
        }
        case PRISMATIC:
        case WHEEL: {
            if (def.axis.x * def.axis.x + def.axis.y * def.axis.y < 1e-12f)
                return refuse("an axis of zero length");
            b2Vec2 axis(def.axis.x, def.axis.y);
            // The axis is a direction, so it is not scaled, only brought to length 1: {3, 4}
            // becomes {0.6, 0.8}. Otherwise its length would stretch the wheel's translation and
            // limits.
            axis.Normalize();
            if (def.kind == PRISMATIC) {
                prismaticdef.Initialize(a->raw, b->raw, metres(def.anchor), axis);
                prismaticdef.enableLimit = def.limit;
                prismaticdef.lowerTranslation = def.lower / s;
                prismaticdef.upperTranslation = def.upper / s;
                prismaticdef.enableMotor = def.motor;
                prismaticdef.motorSpeed = def.speed / s;
                prismaticdef.maxMotorForce = def.maxforce / s;
                d = &prismaticdef;
            } else {
                wheeldef.Initialize(a->raw, b->raw, metres(def.anchor), axis);
                wheeldef.enableLimit = def.limit;
                wheeldef.lowerTranslation = def.lower / s;
                wheeldef.upperTranslation = def.upper / s;
                wheeldef.enableMotor = def.motor;
                // A wheel's limits are distances along the axis, but its motor turns it, so speed
                // is in degrees a second and maxforce a torque.
                wheeldef.motorSpeed = def.speed / DEGREES;
                wheeldef.maxMotorTorque = def.maxforce / (s * s);
                if (hz > 0) b2LinearStiffness(stiffness, damping, hz, def.dampingratio, a->raw, b->raw);
                wheeldef.stiffness = stiffness;
                wheeldef.damping = damping;
                d = &wheeldef;
            }
            break;
        }
        case WELD:
            welddef.Initialize(a->raw, b->raw, metres(def.anchor));
            // At 0 hertz the weld is rigid; above 0 it gives in angle only.
            if (hz > 0) b2AngularStiffness(stiffness, damping, hz, def.dampingratio, a->raw, b->raw);
            welddef.stiffness = stiffness;
            welddef.damping = damping;
            d = &welddef;
            break;
        case MOUSE:
            mousedef.bodyA = a->raw;
            mousedef.bodyB = b->raw;
            mousedef.target = metres(def.anchorb);
            mousedef.maxForce = def.maxforce / s;
            // Hertz 0 falls back to 5 here, as without stiffness nothing would draw the body to
            // the target.
            b2LinearStiffness(stiffness, damping, hz > 0 ? hz : 5, def.dampingratio, a->raw, b->raw);
            mousedef.stiffness = stiffness;
            mousedef.damping = damping;
            d = &mousedef;
            break;
        default:
            return refuse("an unknown kind");
    }
    d->collideConnected = def.collide;
    links.emplace_back();
    // Box2D and the caller both keep this address, so links must never move its elements as it
    // grows.
    joint& j = links.back();
    j.owner = this;
    j.kind = def.kind;
    j.a = a;
    j.b = b;
    d->userData.pointer = reinterpret_cast<uintptr_t>(&j);
    j.raw = box->CreateJoint(d);
    // Making a joint does not wake a sleeping body, which would otherwise ignore the pull.
    if (def.kind == MOUSE) b->raw->SetAwake(true);
    return &j;
}

// Read live from Box2D, so it moves with the body; for a mouse joint it is the current target.
Vector2 joint::anchora() const {
    const b2Vec2 p = raw->GetAnchorA();
    return {p.x * owner->scale, p.y * owner->scale};
}
Vector2 joint::anchorb() const {
    const b2Vec2 p = raw->GetAnchorB();
    return {p.x * owner->scale, p.y * owner->scale};
}
// Degrees turned since the joint was made. The kind is tested first because the cast is unchecked.
float joint::angle() const {
    return kind == REVOLUTE ? static_cast<b2RevoluteJoint*>(raw)->GetJointAngle() * DEGREES : 0;
}
float joint::translation() const {
    if (kind == PRISMATIC) return static_cast<b2PrismaticJoint*>(raw)->GetJointTranslation() * owner->scale;
    if (kind == WHEEL) return static_cast<b2WheelJoint*>(raw)->GetJointTranslation() * owner->scale;
    return 0;
}
// Box2D wakes the body when the target changes, so a held body that fell asleep follows again.
void joint::target(Vector2 at) {
    if (kind != MOUSE || dead) return;
    if (!finite(at)) {
        crier::error("physics: a mouse joint's target is NaN or infinite; ignored");
        return;
    }
    static_cast<b2MouseJoint*>(raw)->SetTarget({at.x / owner->scale, at.y / owner->scale});
}

}  // namespace orrery::physics
