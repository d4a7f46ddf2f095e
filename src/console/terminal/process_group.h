// Whether a shell could continue the program once Ctrl+Z has stopped it, read from
// the kernel's process table in /proc.
#pragma once

namespace dnasaver::terminal {

// Whether no shell could continue the program once stopped: its process group is
// orphaned, no member having a parent in another group of the same session. The
// default action of SIGTSTP is ignored there. False when it cannot tell.
bool ProcessGroupOrphaned();

}  // namespace dnasaver::terminal
