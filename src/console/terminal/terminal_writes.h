// Writing to descriptors that may not take output: the terminal that stopped reading,
// a full pipe, a file at its size limit. WriteBounded and WriteAll are async-signal-safe,
// for the signal handlers; OpenForBoundedWrites is not, and is called at set-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dnasaver::terminal {

// A descriptor for writing to `fd` from a signal handler without waiting for ever:
// a file description of its own, opened without blocking, for a terminal or a pipe
// (O_NONBLOCK on `fd` itself would be shared with the shell); `fd` itself for a
// file; -1 when there is no safe way.
int OpenForBoundedWrites(int fd);

// Writes all of it unless the deadline passes first.
void WriteBounded(int fd, const char* data, std::size_t length, std::int64_t deadline_ns);

// Writes all of it, however many calls it takes.
void WriteAll(int fd, const char* data, std::size_t length);

// Writes as much of it as a descriptor that does not block takes now, giving up at
// the first write that takes nothing (no room, a hung-up terminal). Whether all went.
bool WriteWhileRoom(int fd, const char* data, std::size_t length);

// Writes all of it to a descriptor that does not block, trying again every few
// milliseconds while there is no room (a pseudo-terminal takes more as soon as its
// reader has read some, but says so to poll only once most of its buffer is empty),
// until the deadline: a terminal that has stopped reading is not waited for. Whether
// all of it went.
bool WriteAllRetrying(int fd, const char* data, std::size_t length, std::int64_t deadline_ns);
// How soon a frame the terminal had no room for is offered again.
inline constexpr std::int64_t kRetryNs = 5'000'000;

}  // namespace dnasaver::terminal
