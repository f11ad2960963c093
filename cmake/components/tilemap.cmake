# orrery::tilemap, Tiled's maps: the packages its library links, found in orrery's own build and
# by the installed config when a game asks for the part (JSON is read by a header-only library,
# needed only to build it)
set(ORRERY_TILEMAP_DEPENDENCIES pugixml ZLIB zstd)
# pkg-config's names of the same
set(ORRERY_TILEMAP_PCREQUIRES "pugixml zlib libzstd")
