// orrery: a group that owns its widgets' focus ring, and a controls menu's row
#include <orrery/scenes/menus>

#include <raylib.h>  // Required for: KEY_ESCAPE, GAMEPAD_BUTTON_MIDDLE_LEFT

#include <algorithm>  // Required for: std::find(), std::remove()
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

namespace orrery::nodes {

namespace {

const controlrow* capturer = nullptr;  // The row whose capture is under way
std::vector<controlrow*> booted;       // Rows booted and not yet exited, whose bindings a rebind may take

void forget(controlrow* r) { booted.erase(std::remove(booted.begin(), booted.end(), r), booted.end()); }

}  // namespace

void focusgroup::boot() {
    focus* outer = focus::booting;
    focus::booting = &ring;
    group::boot();
    focus::booting = outer;
}

void controlrow::boot() {
    nodes = {&name, &bound, &rebind};
    if (name.content.empty() && controls != nullptr) name.content = controls->name(action);
    refresh();
    if (std::find(booted.begin(), booted.end(), this) == booted.end()) booted.push_back(this);
    group::boot();
}

bool controlrow::capturing() const {
    return capturer == this && controls != nullptr && controls->capturing();
}

void controlrow::refresh() {
    bound.content.clear();
    if (controls == nullptr) return;
    for (const binding& b : controls->bindings(action)) {
        if ((b.kind & shows) == 0) continue;
        if (!bound.content.empty()) bound.content += ", ";
        bound.content += inputname(b);
    }
}

void controlrow::tick() {
    group::tick();
    if (controls == nullptr || paused) return;
    if (rebind.clicked) {
        // Another row's capture gives way to this one
        capturer = this;
        controls->capture(kinds);
        if (status != nullptr)
            status->content = "Press an input for " + controls->name(action) + " (Escape: cancel)";
        if (oncapture) oncapture();
        return;
    }
    if (!capturing()) return;
    const std::optional<binding> b = controls->captured();
    if (!b) return;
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
    if (taken != actions::NONE) {
        for (controlrow* r : booted)
            if (r->controls == controls && r->action == taken) r->refresh();
    }
    if (status != nullptr) {
        status->content = inputname(*b) + " is " + controls->name(action);
        if (taken != actions::NONE) status->content += ", no longer " + controls->name(taken);
    }
    if (onbind) onbind(*b, taken);
}

void controlrow::exit() {
    if (capturing()) controls->cancelcapture();
    if (capturer == this) capturer = nullptr;
    forget(this);
    group::exit();
}

controlrow::~controlrow() {
    if (capturer == this) capturer = nullptr;
    forget(this);
}

}  // namespace orrery::nodes
