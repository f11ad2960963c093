// orrery: a group that owns its widgets' focus ring, and a controls menu's row
#include <orrery/scenes/menus>

#include <raylib.h>  // Required for: KEY_ESCAPE, GAMEPAD_BUTTON_MIDDLE_LEFT

#include <string>  // Required for: std::string

namespace orrery::nodes {

namespace {

const controlrow* capturer = nullptr;  // The row whose capture is under way

}  // namespace

// The ring stands in focus::booting only while the children boot; putting the outer value back
// lets one focusgroup boot inside another.
void focusgroup::boot() {
    focus* outer = focus::booting;
    focus::booting = &ring;
    group::boot();
    focus::booting = outer;
}

void controlrow::boot() {
    nodes = {&name, &bound, &rebind};
    // Only an empty label is filled, so text set before boot stays.
    if (name.content.empty() && controls != nullptr) name.content = controls->name(action);
    refresh();
    group::boot();
}

// Both tests count: controls may be capturing for another row, and capturer may still name this
// row after the capture has ended.
bool controlrow::capturing() const {
    return capturer == this && controls != nullptr && controls->capturing();
}

void controlrow::refresh() {
    bound.content.clear();
    if (controls == nullptr) return;
    refreshed = controls->revision();
    for (const binding& b : controls->bindings(action)) {
        // The kinds to list are a bit mask: a binding sharing no bit with shows is left out.
        if ((b.kind & shows) == 0) continue;
        if (!bound.content.empty()) bound.content += ", ";
        bound.content += inputname(b);
    }
}

// The children tick first, so clicked is read after the button's own tick. A paused row leaves its
// capture pending.
void controlrow::tick() {
    group::tick();
    if (controls == nullptr || paused) return;
    if (controls->revision() != refreshed) refresh();
    if (rebind.clicked) {
        // Another row's capture gives way to this one
        capturer = this;
        controls->capture(kinds);
        if (status != nullptr)
            status->content = "Press an input for " + controls->name(action) + " (Escape: cancel)";
        if (oncapture) oncapture();
        // The result is first polled on a later tick, not on the one that starts the capture.
        return;
    }
    if (!capturing()) return;
    const std::optional<binding> b = controls->captured();
    if (!b) return;
    // Cleared before the callbacks, so capturing() is already false inside oncancel and onbind.
    capturer = nullptr;
    const bool cancelled = (b->kind == BINDKEY && b->code == KEY_ESCAPE) ||
                           (b->kind == BINDPAD && b->code == GAMEPAD_BUTTON_MIDDLE_LEFT);
    if (cancelled) {
        if (status != nullptr) status->content = "Cancelled";
        if (oncancel) oncancel();
        return;
    }
    const int32_t taken = controls->rebind(action, *b);
    refresh();
    if (status != nullptr) {
        status->content = inputname(*b) + " is " + controls->name(action);
        if (taken != actions::NONE) status->content += ", no longer " + controls->name(taken);
    }
    if (onbind) onbind(*b, taken);
}

void controlrow::exit() {
    // Comes before capturer is cleared, since capturing() reads it; another row's capture is left
    // running.
    if (capturing()) controls->cancelcapture();
    if (capturer == this) capturer = nullptr;
    group::exit();
}

}  // namespace orrery::nodes
