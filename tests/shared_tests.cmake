# The tests of what every console shares (the show, the modes, the screen and the
# code beneath them), as paths under tests/: built into the Linux suite and, cross-
# built, run under Wine, so that the two systems are held to the same results.
set(dnasaver_shared_tests
  console/screen_test.cpp
  console/keys_test.cpp
  console/pc_clock_test.cpp
  console/random_test.cpp
  console/simulated_console_test.cpp
  console/real_time_console_test.cpp
  console/monotonic_clock_test.cpp
  console/frame_sampling_test.cpp
  console/timing_test.cpp
  console/saver_rule_test.cpp
  console/sound/tone_synth_test.cpp
  console/vga/vga_picture_test.cpp
  show/intro_menu_test.cpp
  show/letter_stream_test.cpp
  show/openings_test.cpp
  modes/letter_modes_test.cpp
  modes/name_modes_test.cpp
  modes/paced_modes_test.cpp
  modes/box_mode_test.cpp
)
