// The console services the show calls: the text screen, the keys, the clock, the
// speaker and the random generator.
//
// This folder holds what every console shares: the Console interface (console.h) and
// its Screen, keys and the PC's key texts (pc_keys.h), code page 437, the PC clock's
// arithmetic, the generator, the timing rules of sleeps and tones, when frames are
// taken and how the flat-out shows keep pace, the simulated console that the tests
// drive, and RealTimeConsole, the base of every console on the real clock. The front
// ends live in folders of their own, none including another: terminal/ (the terminal
// console), window/ (the SDL window), win32/ (the Windows screensaver), and the parts
// they share, vga/ (the text screen as VGA pixels), sound/ (the speaker) and sdl/
// (loading SDL2). What they need of the system's clocks is monotonic_clock.h, with a
// POSIX and a Windows side.
#pragma once

#include "console/console.h"
#include "console/keys.h"
#include "console/pc_clock.h"
#include "console/random.h"
#include "console/screen.h"
