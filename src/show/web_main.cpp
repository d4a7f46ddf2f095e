// dnasaver in a web page: the show on the page's console. Escape ends it; the last
// picture stays on the canvas, with a line below it saying how to start again.
#include <exception>
#include <string>

#include "console/web/web_console.h"
#include "show/intro_menu.h"
#include "show/show_state.h"

int main() {
  // Lives on after main returns: the page keeps the runtime, and the picture stays.
  static dnasaver::WebConsole console;
  std::string message = "The show has ended. Reload the page to start it again.";
  try {
    dnasaver::ShowState show(console);
    dnasaver::RunShow(show, dnasaver::ShowLetterFromPage());
  } catch (const dnasaver::ProgramEnd&) {
  } catch (const std::exception& error) {
    message = std::string("dnasaver: ") + error.what() + ". Reload the page to start again.";
  }
  console.Finish(message);
  return 0;
}
