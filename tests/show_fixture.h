// A show on the simulated console, and helpers to read its screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/simulated_console.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

namespace dnasaver::testing {

struct SimulatedShow {
  explicit SimulatedShow(double time_of_day = 0.0) : console(time_of_day), show(console) {}
  SimulatedConsole console;
  ShowState show;

  const Screen& screen() const { return console.screen(); }
  // Start-up through the menu with `key` pressed as the hold ends; the mode is left to the test.
  void StartUpChoosing(char key) {
    console.PressAt(SimulatedConsole::Ticks(SleepTicks(5)),
                    KeyText::Char(static_cast<unsigned char>(key)));
    StartUp(show);
  }
  // Row text from a column on, `length` cells long.
  std::string Text(int row, int column, int length) const {
    return screen().RowText(row).substr(static_cast<std::size_t>(column - 1),
                                        static_cast<std::size_t>(length));
  }
  // Runs the body until EndProgram, returning the status it ended with.
  template <class Body>
  int RunToEnd(Body&& body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
};

inline constexpr SimulatedConsole::Subticks Ticks(std::int64_t n) {
  return SimulatedConsole::Ticks(n);
}

}  // namespace dnasaver::testing
