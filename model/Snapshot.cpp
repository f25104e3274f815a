#include "model/Snapshot.h"

namespace vellicor {

Snapshot Snapshot::empty() {
    Snapshot s;
    s.date = now();
    return s;
}

} // namespace vellicor
