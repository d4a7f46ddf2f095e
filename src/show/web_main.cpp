// dnasaver in a web page: the show on the page's console. Escape ends it; the last
// picture stays on the canvas, with a line below it saying how to start again. Each
// run is an instance of the program of its own: the page starts a new one to start
// again.
#include <exception>
#include <string>

#include "console/web/web_console.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

int main() {
  // Lives on after main returns: the page keeps the runtime, and the picture stays.
  static dnasaver::WebConsole console;
  std::string message = "The show has ended. Start again, or reload the page, for a new run.";
  try {
    dnasaver::ShowState show(console);
    dnasaver::RunShow(show, dnasaver::ShowLetterFromPage());
  } catch (const dnasaver::ProgramEnd&) {
  } catch (const std::exception& error) {
    message = std::string("dnasaver: ") + error.what() + ". Start again, or reload the page, for a new run.";
  }
  console.Finish(message);
  return 0;
}
