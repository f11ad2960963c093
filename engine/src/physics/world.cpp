// orrery: the physics world on Box2D: bodies, fixtures, joints, the step and its contacts, and queries
#include <box2d/box2d.h>  // Required for: b2World, b2Body, b2Fixture, b2Joint, b2ContactListener, ...

#include <algorithm>       // Required for: std::sort(), std::remove_if(), std::transform(), std::none_of()
#include <cmath>           // Required for: std::isfinite()
#include <crier/term>      // Required for: crier::error(), crier::warning()
#include <iterator>        // Required for: std::back_inserter()
#include <orrery/physics>  // Required for: orrery::physics::world
#include <orrery/program>  // Required for: orrery::program::running()
#include <utility>         // Required for: std::move(), std::swap()

#include "physics/units.h"  // Required for: orrery::physics::DEGREES, orrery::physics::finite()

namespace orrery::physics {

namespace {

// Room reserved once for both vectors and kept by clear(), so a step with up to 256 contacts
// allocates nothing for them.
constexpr size_t EVENTS = 256;  // Contacts a step holds before its vector grows

// Box2D 2.4.1 keeps its user data as an integer: ours is the wrapper's address
template <typename T>
T* userof(uintptr_t p) {
    return reinterpret_cast<T*>(p);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

// What Box2D reports inside its step, kept until the step is over
struct world::listener : b2ContactListener {
    // One contact as Box2D gave it, in metres and with raw fixtures. step() turns it into a
    // contact before anything can destroy a fixture, so the pointers hold until then.
    struct heard {
        bool begin;
        b2Fixture* fa;
        b2Fixture* fb;
        int32 childa, childb;
        b2Vec2 point, normal;
        int32 points;
    };
    std::vector<heard> got;
    bool listening = false;  // Only during a step: a body's destruction ends contacts unreported

    // Serves begins and ends alike. Nothing of the game's is called from here, because Box2D's
    // world is locked while it steps and refuses changes to its bodies.
    void record(b2Contact* c, bool begin) {
        if (!listening) return;
        heard h{begin,
                c->GetFixtureA(),
                c->GetFixtureB(),
                c->GetChildIndexA(),
                c->GetChildIndexB(),
                b2Vec2_zero,
                b2Vec2_zero,
                0};
        if (c->IsTouching()) {
            b2WorldManifold m;
            c->GetWorldManifold(&m);
            // Touching is not enough: a sensor's contact touches with no manifold points, and then
            // falls to the boxes below.
            h.points = c->GetManifold()->pointCount;
            if (h.points > 0) {
                // Two shapes meeting along a side give two points, and their middle stands for
                // both: points at x 1 and 3 give 2.
                h.point = h.points == 2 ? 0.5f * (m.points[0] + m.points[1]) : m.points[0];
                h.normal = m.normal;
            }
        }
        if (h.points == 0) {
            // A sensor's or an end's: the middle of where the two boxes overlap
            const b2AABB& a = h.fa->GetAABB(h.childa);
            const b2AABB& b = h.fb->GetAABB(h.childb);
            // Boxes spanning 0 to 4 and 3 to 6 on an axis give lo 3 and hi 4, so the point is 3.5.
            // If they have already parted, as 0 to 2 and 3 to 5, lo 3 and hi 2 give 2.5, the
            // middle of the gap. The normal stays zero in either case.
            const b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
            h.point = 0.5f * (lo + hi);
        }
        got.push_back(h);
    }
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
};

// Gravity starts at zero because step() sets it before each Box2D step, from the world's own
// gravity and scale.
world::world() : box(std::make_unique<b2World>(b2Vec2(0, 0))), heard(std::make_unique<listener>()) {
    box->SetAllowSleeping(true);
    box->SetContactListener(heard.get());
    heard->got.reserve(EVENTS);
    events.reserve(EVENTS);
}

world::~world() {
    // A node keeps a pointer to its body, and the bodies end with the world, so each node is told
    // first.
    for (body& b : all)
        if (b.node != nullptr) b.node->b = nullptr;
    box->SetContactListener(nullptr);
}

body* world::add(const bodydef& def, std::string name) {
    // Prints the reason and gives the null that add() returns. It reads name by reference, so name
    // may be moved from only after the last check.
    const auto refuse = [&name](const char* why) {
        crier::error("physics: body \"%s\": %s; no body made", name.c_str(), why);
        return nullptr;
    };
    if (!(std::isfinite(scale) && scale > 0)) return refuse("the world's scale is not a positive number");
    if (!finite(def.pos) || !std::isfinite(def.angle) || !finite(def.velocity) || !std::isfinite(def.spin) ||
        !std::isfinite(def.gravityscale))
        return refuse("a position, angle, velocity or gravity scale is NaN or infinite");
    // The limit is in metres, after the scale: at 32 pixels a metre it is 32 million pixels. A
    // quotient that overflows to infinity is refused here too.
    if (std::fabs(def.pos.x / scale) > 1e6f || std::fabs(def.pos.y / scale) > 1e6f)
        return refuse("a position out of reach");
    // Written as !(x >= 0) so that NaN, which fails every comparison, is refused along with the
    // negatives.
    if (!(def.lineardamping >= 0) || !(def.angulardamping >= 0) || !std::isfinite(def.lineardamping) ||
        !std::isfinite(def.angulardamping))
        return refuse("a damping below 0, NaN or infinite");
    // Without this, a value cast from outside the enum would quietly become a dynamic body in the
    // choice of type below.
    if (def.kind != STATIC && def.kind != KINEMATIC && def.kind != DYNAMIC) return refuse("an unknown kind");
    // Only past every refusal does the list grow, so a refused body leaves no half-made entry.
    all.emplace_back();
    body& b = all.back();
    b.owner = this;
    // Ids rise in creation order, and both the order of events and the order of query results rest
    // on that.
    b.id = nextid++;
    b.name = std::move(name);
    b2BodyDef d;
    d.type = def.kind == STATIC ? b2_staticBody : def.kind == KINEMATIC ? b2_kinematicBody : b2_dynamicBody;
    d.position.Set(def.pos.x / scale, def.pos.y / scale);
    d.angle = def.angle / DEGREES;
    d.linearVelocity.Set(def.velocity.x / scale, def.velocity.y / scale);
    d.angularVelocity = def.spin / DEGREES;
    d.linearDamping = def.lineardamping;
    d.angularDamping = def.angulardamping;
    d.fixedRotation = def.fixedrotation;
    d.bullet = def.bullet;
    d.gravityScale = def.gravityscale;
    // Box2D hands this address back for as long as the body lives, so the wrapper must never move
    // in memory.
    d.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.raw = box->CreateBody(&d);
    // Both ends of the glide start at the same place, so a body drawn before its first step does
    // not slide in from the origin.
    b.lastpos = def.pos;
    b.lastangle = def.angle;
    return &b;
}

fixture* body::add(const shape& s, const material& m) {
    const float scale = owner->scale;
    // The edge and chain cases below index the first and last points without counting them, so a
    // shape with too few must be stopped here.
    if (const char* why = shapefault(s, scale)) {
        crier::error("physics: body \"%s\": %s; no fixture made", name.c_str(), why);
        return nullptr;
    }
    if (!(m.density >= 0 && m.friction >= 0 && m.restitution >= 0) || !std::isfinite(m.density) ||
        !std::isfinite(m.friction) || !std::isfinite(m.restitution)) {
        crier::error(
            "physics: body \"%s\": a density, friction or restitution below 0, NaN or infinite; no "
            "fixture made",
            name.c_str());
        return nullptr;
    }
    const auto metres = [scale](Vector2 p) { return b2Vec2(p.x / scale, p.y / scale); };
    // One of each kind on the stack, with made pointing at the one filled in. CreateFixture()
    // clones the shape, so none has to outlive this call.
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
    b2ChainShape chain;
    b2Shape* made = &polygon;
    std::vector<b2Vec2> points;
    switch (s.type) {
        case shape::BOX:
            // SetAsBox() takes half extents: 64 pixels at a scale of 32 become 2 metres, given as
            // 1. The centre and angle are relative to the body.
            polygon.SetAsBox(s.size.x / scale / 2, s.size.y / scale / 2, metres(s.centre), s.angle / DEGREES);
            break;
        case shape::CIRCLE:
            circle.m_p = metres(s.centre);
            circle.m_radius = s.radius / scale;
            made = &circle;
            break;
        case shape::POLYGON: {
            if (!convex(s.points, scale))
                crier::warning("physics: body \"%s\": a polygon that is not convex; its convex hull is used",
                               name.c_str());
            const std::vector<Vector2> hull = hullof(s.points, scale);
            std::transform(hull.begin(), hull.end(), std::back_inserter(points), metres);
            polygon.Set(points.data(), int32(points.size()));
            break;
        }
        case shape::EDGE:
            // Two-sided, so it collides from both sides. The chains below are one-sided in Box2D
            // 2.4, where the order of the points decides which side collides.
            edge.SetTwoSided(metres(s.points[0]), metres(s.points[1]));
            made = &edge;
            break;
        case shape::CHAIN: {
            std::transform(s.points.begin(), s.points.end(), std::back_inserter(points), metres);
            if (s.loop) {
                // CreateLoop() joins the last point to the first itself and finds its own ghosts,
                // so the list should not repeat its first point.
                chain.CreateLoop(points.data(), int32(points.size()));
            } else {
                // The ghosts beyond each end carry the line straight on
                const b2Vec2 before = 2 * points[0] - points[1];
                // With last points (2, 0) and (3, 0) this gives (4, 0). The ghosts let Box2D
                // smooth collisions at the ends as it does at the inner corners.
                const b2Vec2 after = 2 * points.back() - points[points.size() - 2];
                chain.CreateChain(points.data(), int32(points.size()), before, after);
            }
            made = &chain;
            break;
        }
    }
    fixtures.emplace_back();
    fixture& f = fixtures.back();
    f.owner = this;
    // The fixture's place in its body, from 0. step() uses it to order contacts between the same
    // two bodies.
    f.index = int32_t(fixtures.size() - 1);
    b2FixtureDef d;
    d.shape = made;
    d.density = m.density;
    d.friction = m.friction;
    d.restitution = m.restitution;
    d.isSensor = m.sensor;
    d.filter.categoryBits = m.category;
    d.filter.maskBits = m.mask;
    // Set before CreateFixture(), so that contacts and queries can find their way from Box2D's
    // fixture to this wrapper, and by its owner to the body.
    d.userData.pointer = reinterpret_cast<uintptr_t>(&f);
    f.raw = raw->CreateFixture(&d);
    return &f;
}

// True means the caller must drop the call. The setters ask it before touching Box2D, since one
// NaN would spread through the simulation to whatever the body meets.
bool body::refuse(const char* what, float a, float b) const {
    if (std::isfinite(a) && std::isfinite(b)) return false;
    crier::error("physics: body \"%s\": %s is NaN or infinite; ignored", name.c_str(), what);
    return true;
}

Vector2 body::pos() const {
    const b2Vec2 p = raw->GetPosition();
    return {p.x * owner->scale, p.y * owner->scale};
}
float body::angle() const { return raw->GetAngle() * DEGREES; }
Vector2 body::velocity() const {
    const b2Vec2 v = raw->GetLinearVelocity();
    return {v.x * owner->scale, v.y * owner->scale};
}
float body::spin() const { return raw->GetAngularVelocity() * DEGREES; }
float body::mass() const { return raw->GetMass(); }
bool body::awake() const { return raw->IsAwake(); }
bodykind body::kind() const {
    const b2BodyType t = raw->GetType();
    return t == b2_staticBody ? STATIC : t == b2_kinematicBody ? KINEMATIC : DYNAMIC;
}

void body::velocity(Vector2 v) {
    if (!refuse("a velocity", v.x, v.y)) raw->SetLinearVelocity({v.x / owner->scale, v.y / owner->scale});
}
void body::spin(float degrees) {
    if (!refuse("a spin", degrees)) raw->SetAngularVelocity(degrees / DEGREES);
}
void body::force(Vector2 f) {
    // The last argument wakes a sleeping body; without it Box2D would drop the force.
    if (!refuse("a force", f.x, f.y)) raw->ApplyForceToCenter({f.x / owner->scale, f.y / owner->scale}, true);
}
void body::force(Vector2 f, Vector2 at) {
    if (refuse("a force", f.x, f.y) || refuse("a force's point", at.x, at.y)) return;
    const float s = owner->scale;
    // The point is in the world's pixels, not relative to the body. Off the centre of mass it also
    // turns the body.
    raw->ApplyForce({f.x / s, f.y / s}, {at.x / s, at.y / s}, true);
}
void body::impulse(Vector2 j) {
    if (!refuse("an impulse", j.x, j.y))
        raw->ApplyLinearImpulseToCenter({j.x / owner->scale, j.y / owner->scale}, true);
}
void body::impulse(Vector2 j, Vector2 at) {
    if (refuse("an impulse", j.x, j.y) || refuse("an impulse's point", at.x, at.y)) return;
    const float s = owner->scale;
    raw->ApplyLinearImpulse({j.x / s, j.y / s}, {at.x / s, at.y / s}, true);
}
// Pixels squared where Box2D has metres squared
void body::torque(float t) {
    // A torque is a force times a length, so the scale divides twice: at 32 pixels a metre, 1024
    // here is 1 to Box2D.
    if (!refuse("a torque", t)) raw->ApplyTorque(t / (owner->scale * owner->scale), true);
}
void body::angularimpulse(float j) {
    if (!refuse("an angular impulse", j)) raw->ApplyAngularImpulse(j / (owner->scale * owner->scale), true);
}
void body::moveto(Vector2 p, float degrees) {
    if (refuse("a position", p.x, p.y) || refuse("an angle", degrees)) return;
    raw->SetTransform({p.x / owner->scale, p.y / owner->scale}, degrees / DEGREES);
    // The last place moves too, so the body appears at its new one at once instead of being drawn
    // gliding across the gap.
    lastpos = p;
    lastangle = degrees;
}
void body::wake() { raw->SetAwake(true); }

Vector2 body::drawnpos(double alpha) const {
    const Vector2 now = pos();
    const auto a = float(alpha);
    // From 10 to 14 with alpha 0.25 this gives 11; alpha 1 gives the body's present place.
    return {lastpos.x + (now.x - lastpos.x) * a, lastpos.y + (now.y - lastpos.y) * a};
}
// Box2D does not wrap its angles, so a turn from 350 to 370 degrees blends through 360 and never
// runs backwards.
float body::drawnangle(double alpha) const { return lastangle + (angle() - lastangle) * float(alpha); }

// The dead flag keeps a joint from being queued twice. While step() holds the lock the joint only
// waits in the queue, and step()'s own settle() removes it.
void world::destroy(joint* j) {
    if (j == nullptr || j->dead || j->owner != this) return;
    j->dead = true;
    doomedjoints.push_back(j);
    if (!locked) settle();
}

// As with joints, a body destroyed in a callback stays allocated until step() settles, so the
// events still to be handed on can read its dead flag.
void world::destroy(body* b) {
    if (b == nullptr || b->dead || b->owner != this) return;
    b->dead = true;
    doomedbodies.push_back(b);
    if (!locked) settle();
}

// Box2D destroys a body's joints with it: the handles go too
void world::unlink(body* b) {
    // Walking on is sound after a wrapper is removed, because each edge lives inside Box2D's
    // joint, which stays until DestroyBody() below.
    for (b2JointEdge* e = b->raw->GetJointList(); e != nullptr; e = e->next) {
        joint* j = userof<joint>(e->joint->GetUserData().pointer);
        j->dead = true;
        links.remove_if([j](const joint& k) { return &k == j; });
    }
    if (b->node != nullptr) b->node->b = nullptr;
    if (b == ground) ground = nullptr;
    // Must come before the wrapper is removed, since raw is read from it. Box2D's fixtures go with
    // the body.
    box->DestroyBody(b->raw);
    all.remove_if([b](const body& k) { return &k == b; });
}

// Three steps in order: events, joints, bodies. The events go while the dead flags can still be
// read, and the joints before the bodies, since destroying a body would free its joints under the
// queue.
void world::settle() {
    if (doomedjoints.empty() && doomedbodies.empty()) return;
    // Events that name what goes are taken out first, so none is left pointing at it
    events.erase(
        std::remove_if(events.begin(), events.end(), [](const contact& c) { return c.a->dead || c.b->dead; }),
        events.end());
    for (joint* j : doomedjoints) {
        // A joint whose body went before it went with the body
        if (std::find_if(links.begin(), links.end(), [j](const joint& k) { return &k == j; }) == links.end())
            continue;
        box->DestroyJoint(j->raw);
        links.remove_if([j](const joint& k) { return &k == j; });
    }
    doomedjoints.clear();
    for (body* b : doomedbodies) unlink(b);
    doomedbodies.clear();
}

// How far between the last two places to draw. When the world was not stepped in the present tick,
// the last move is already over, and 1 draws bodies where they are.
double world::alpha() const {
    const program* app = program::running();
    if (app == nullptr) return 1;
    return app->tickcount == steppedtick ? app->tickalpha() : 1;
}

// Saves each body's place, steps Box2D while the listener records, then converts, sorts and hands
// on the contacts. Destruction asked for on the way is held back to two points: just before Box2D
// steps and at the very end.
void world::step() {
    // A callback that calls step() is turned away here; otherwise it would rebuild events under
    // the loop that is reading them.
    if (locked) return;
    const program* app = program::running();
    double dt = tickseconds;
    // The world's own tick length wins, then the program's, then a sixtieth of a second. The
    // negated test passes over NaN as well as 0 and below.
    if (!(dt > 0) && app != nullptr) dt = app->tickseconds();
    if (!(dt > 0)) dt = 1.0 / 60;
    // The lock makes destroy() queue, so the list is not changed while the loop walks it.
    locked = true;
    // Bodies whose node has not ticked for two steps: it was taken out of its scene
    for (body& b : all) {
        // With seen at 7, a stepped of 8 still passes and 9 destroys the body.
        if (b.node != nullptr && !b.dead && stepped > b.node->seen + 1) destroy(&b);
        const b2Vec2 p = b.raw->GetPosition();
        b.lastpos = {p.x * scale, p.y * scale};
        b.lastangle = b.raw->GetAngle() * DEGREES;
    }
    locked = false;
    // Doomed bodies leave before Box2D steps, so they push nothing and make no contacts.
    settle();
    locked = true;
    // Set anew each step, so a change to gravity or scale takes effect at the next one.
    box->SetGravity({gravity.x / scale, gravity.y / scale});
    heard->got.clear();
    heard->listening = true;
    box->Step(float(dt), velocityiterations, positioniterations);
    heard->listening = false;
    stepped++;
    steppedtick = app != nullptr ? app->tickcount : 0;
    events.clear();
    for (const listener::heard& h : heard->got) {
        contact c;
        c.begin = h.begin;
        c.fa = userof<fixture>(h.fa->GetUserData().pointer);
        c.fb = userof<fixture>(h.fb->GetUserData().pointer);
        c.a = c.fa->owner;
        c.b = c.fb->owner;
        c.point = {h.point.x * scale, h.point.y * scale};
        // A direction, not a length, so it takes no scale.
        c.normal = {h.normal.x, h.normal.y};
        c.points = h.points;
        // Puts the older body first. Box2D's normal points from its first fixture to its second,
        // so a swap must turn it round: ids 7 and 3 with normal (1, 0) become 3 and 7 with (-1,
        // 0).
        if (c.a->id > c.b->id || (c.a == c.b && c.fa->index > c.fb->index)) {
            std::swap(c.a, c.b);
            std::swap(c.fa, c.fb);
            c.normal = {-c.normal.x, -c.normal.y};
        }
        events.push_back(c);
    }
    // Box2D's own order follows its contact list; the game's follows the bodies' ids
    std::sort(events.begin(), events.end(), [](const contact& x, const contact& y) {
        // All begins come before all ends, whatever order Box2D met them in.
        if (x.begin != y.begin) return x.begin;
        if (x.a->id != y.a->id) return x.a->id < y.a->id;
        if (x.b->id != y.b->id) return x.b->id < y.b->id;
        if (x.fa->index != y.fa->index) return x.fa->index < y.fa->index;
        if (x.fb->index != y.fb->index) return x.fb->index < y.fb->index;
        // One pair of fixtures can have several contacts, as a chain has one for each of its
        // edges; the point then decides.
        if (x.point.x != y.point.x) return x.point.x < y.point.x;
        return x.point.y < y.point.y;
    });
    // A callback may destroy: what it destroys is not handed on in the events after it
    for (size_t i = 0; i < events.size(); i++) {
        const contact c = events[i];
        if (c.a->dead || c.b->dead) continue;
        const std::function<void(const contact&)>& call = c.begin ? onbegin : onend;
        // Calling an empty std::function throws, so an unset callback is passed over.
        if (call) call(c);
    }
    locked = false;
    // Removes what the callbacks destroyed, along with the events that name it.
    settle();
}

// Static and kinematic bodies do not count, so a world without dynamic bodies is at rest.
bool world::resting() const {
    return std::none_of(all.begin(), all.end(),
                        [](const body& b) { return b.raw->GetType() == b2_dynamicBody && b.raw->IsAwake(); });
}

namespace {

// Box2D reports fixtures in no useful order. Returning -1 skips one and goes on; returning the
// fraction cuts the ray there, so a later report can only be nearer. A hit at 0.6 followed by one
// at 0.3 leaves 0.3.
struct closest : b2RayCastCallback {
    uint16_t mask;
    // While this is null, point and normal are unset and must not be read.
    b2Fixture* hit = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    explicit closest(uint16_t m) : mask(m) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float t) override {
        if (f->IsSensor() || (f->GetFilterData().categoryBits & mask) == 0) return -1;
        const fixture* ours = userof<fixture>(f->GetUserData().pointer);
        // A body destroyed in a callback is still in Box2D until settle(), so a ray cast from that
        // callback must pass through it.
        if (ours->owner->destroyed()) return -1;
        hit = f, point = p, normal = n, fraction = t;
        return t;
    }
};

// Box2D's query compares bounding boxes only, so each candidate is tested again by its true shape.
// Sensors are found too, unlike in a raycast. Returning true keeps the query going.
struct overlapping : b2QueryCallback {
    uint16_t mask;
    b2PolygonShape area;
    std::vector<body*>& into;
    overlapping(uint16_t m, std::vector<body*>& found) : mask(m), into(found) {}
    bool ReportFixture(b2Fixture* f) override {
        if ((f->GetFilterData().categoryBits & mask) == 0) return true;
        body* b = userof<fixture>(f->GetUserData().pointer)->owner;
        if (b->destroyed()) return true;
        const b2Shape* s = f->GetShape();
        for (int32 child = 0; child < s->GetChildCount(); child++) {
            // The area is already in world coordinates, hence the identity transform beside the
            // body's own.
            if (b2TestOverlap(s, child, &area, 0, f->GetBody()->GetTransform(),
                              b2Transform(b2Vec2_zero, b2Rot(0)))) {
                into.push_back(b);
                break;
            }
        }
        return true;
    }
};

}  // namespace

std::optional<rayhit> world::raycast(Vector2 from, Vector2 to, uint16_t mask) const {
    if (!finite(from) || !finite(to)) {
        crier::error("physics: a raycast from or to a point that is NaN or infinite; nothing hit");
        return std::nullopt;
    }
    const b2Vec2 p1(from.x / scale, from.y / scale), p2(to.x / scale, to.y / scale);
    // Box2D asserts that a ray has length, so one that starts where it ends hits nothing.
    if ((p2 - p1).LengthSquared() <= 0) return std::nullopt;
    closest c(mask);
    box->RayCast(&c, p1, p2);
    if (c.hit == nullptr) return std::nullopt;
    rayhit h;
    h.f = userof<fixture>(c.hit->GetUserData().pointer);
    h.b = h.f->owner;
    h.point = {c.point.x * scale, c.point.y * scale};
    h.normal = {c.normal.x, c.normal.y};
    // The share of the way from one point to the other, the same in pixels as in metres.
    h.fraction = c.fraction;
    return h;
}

void world::query(Rectangle r, std::vector<body*>& into, uint16_t mask) const {
    // Emptied before the checks, so a refused query does not leave an earlier one's bodies in the
    // caller's vector.
    into.clear();
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height) ||
        !(r.width >= 0 && r.height >= 0)) {
        crier::error("physics: a query of an area that is NaN, infinite or of negative size; nothing found");
        return;
    }
    overlapping o(mask, into);
    // A width or height of 0 is allowed, and the floor keeps the box from collapsing into a shape
    // without area.
    const float hw = std::max(r.width / scale / 2, b2_epsilon),
                hh = std::max(r.height / scale / 2, b2_epsilon);
    // A Rectangle starts at its corner, Box2D's box at its centre: x 64 and width 64 at a scale of
    // 32 give centre 3 and half width 1, from 2 to 4.
    const b2Vec2 centre((r.x + r.width / 2) / scale, (r.y + r.height / 2) / scale);
    o.area.SetAsBox(hw, hh, centre, 0);
    b2AABB box2;
    box2.lowerBound = centre - b2Vec2(hw, hh);
    box2.upperBound = centre + b2Vec2(hw, hh);
    box->QueryAABB(&o, box2);
    // Box2D reports by its tree; the game sees creation order, each body once
    std::sort(into.begin(), into.end(), [](const body* x, const body* y) { return x->id < y->id; });
    // A body with several fixtures, or a chain reported once for each edge, is pushed more than
    // once. The sort has put those repeats side by side, which std::unique() needs.
    into.erase(std::unique(into.begin(), into.end()), into.end());
}

}  // namespace orrery::physics
