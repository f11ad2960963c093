// orrery: what holds GPU memory (asset stores, tile maps, views), released by orrery::run
// after the program's exit and before the window closes, so that a game's stores, maps and
// views can simply be its members, destroyed after the window has gone
#ifndef ORRERY_BASE_HELD_H
#define ORRERY_BASE_HELD_H

namespace orrery::held {

void hold(void* owner, void (*release)(void*));  // From its construction on
void drop(void* owner);                          // At its destruction
// Every one held, the newest first, as members are destroyed; each stays held and usable
void releaseall();

}  // namespace orrery::held

#endif  // ORRERY_BASE_HELD_H
