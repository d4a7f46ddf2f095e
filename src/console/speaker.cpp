/*
 * Provides no sound: callers get nullptr, and the clock goes unused.
 */
#include "console/speaker.h"

namespace dnasaver {

std::unique_ptr<Speaker> OpenSpeaker(std::int64_t (*)()) { return nullptr; }

}  // namespace dnasaver
