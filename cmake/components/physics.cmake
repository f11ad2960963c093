# orrery::physics, rigid bodies on Box2D: the package its library links, found in orrery's own
# build and by the installed config when a game asks for the part (it stands on orrery::tilemap,
# whose static bodies it builds)
set(ORRERY_PHYSICS_DEPENDENCIES box2d)
# pkg-config's names of the same
set(ORRERY_PHYSICS_PCREQUIRES "orrery-tilemap box2d")
