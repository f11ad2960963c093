// orrery: what the settings and the save slots share
#ifndef ORRERY_DATA_SAVES_H
#define ORRERY_DATA_SAVES_H

#include <string>  // Required for: std::string

namespace orrery::saves {

// In a browser, stores the file as it now is (or its absence) in the page's IndexedDB; nothing
// elsewhere
void remember(const std::string& path);

}  // namespace orrery::saves

#endif  // ORRERY_DATA_SAVES_H
