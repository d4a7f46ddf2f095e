// The standard streams at start: a program started with one of them closed must not
// have the next file it opens take that place (and its frames or messages go there).
#pragma once

namespace dnasaver {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that nothing
// opened later takes its place. Returns which were closed: bit n for descriptor n.
// Call it first, before anything opens a file.
unsigned OpenStandardStreams();

}  // namespace dnasaver
