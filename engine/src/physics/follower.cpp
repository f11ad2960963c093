// orrery: the node that stands for a body in a scene, placing another node where the body is drawn
#include <orrery/physics>        // Required for: orrery::physics::follower
#include <orrery/scenes/batch>   // Required for: orrery::nodes::batch
#include <orrery/scenes/sprite>  // Required for: orrery::nodes::sprite

namespace orrery::physics {

follower::follower(body* to, nodes::sprite& sprite) : n(&sprite), s(&sprite) { attach(to); }

follower::follower(body* to, nodes::batch& batch, size_t index) : items(&batch), item(index) { attach(to); }

follower::follower(body* to, nodes::node2d& node, Vector2 at) : n(&node), anchor(at) { attach(to); }

// A body has one node: a second follower takes it over from the first
void follower::attach(body* to) {
    if (to == nullptr || to->destroyed()) return;
    if (to->node != nullptr) to->node->b = nullptr;
    to->node = this;
    b = to;
    seen = to->owner->steps();
}

follower::~follower() {
    if (b == nullptr) return;
    b->node = nullptr;
    b->owner->destroy(b);
}

void follower::tick() {
    if (b != nullptr) seen = b->owner->steps();
}

// The body is drawn between its last two steps here: the sprite or item is placed where the
// body is in this frame and drawn just there, with no glide of its own on top
void follower::draw() {
    if (b == nullptr) return;
    const double alpha = b->owner->alpha();
    const Vector2 at = b->drawnpos(alpha);
    const float angle = b->drawnangle(alpha);
    if (s != nullptr) {
        // The sprite's pivot is the body's origin: its drawn size times its origin from pos
        const Rectangle src = s->shown();
        const float w = s->size.x == 0 ? src.width : s->size.x, h = s->size.y == 0 ? src.height : s->size.y;
        s->pos = {at.x - s->origin.x * w, at.y - s->origin.y * h};
        s->rotation = angle;
        s->snap();
    } else if (items != nullptr) {
        if (item >= items->sprites.size()) return;
        nodes::batch::item& it = items->sprites[item];
        float w = it.source.width, h = it.source.height;
        if ((w == 0 || h == 0) && items->texture != nullptr)
            w = float(items->texture->width), h = float(items->texture->height);
        w *= it.scale.x, h *= it.scale.y;
        it.pos = {at.x - it.origin.x * w, at.y - it.origin.y * h};
        it.rotation = angle;
        it.was = it.pos;
    } else if (n != nullptr) {
        n->pos = {at.x - anchor.x, at.y - anchor.y};
    }
}

}  // namespace orrery::physics
