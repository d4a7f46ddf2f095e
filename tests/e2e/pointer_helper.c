/* A pointer for the compositor tests: the headless compositor's seat has none of its
 * own. Makes one through the virtual pointer protocol, keeps it until standard input
 * ends, and moves or clicks it as standard input says, one command a line:
 *   move DX DY     moves it by DX, DY pixels
 *   click          presses and releases the left button
 * It prints "ready" once the pointer is there, and "done" once the compositor has
 * taken each command. */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

#include "virtual_pointer_client.h"

static struct zwlr_virtual_pointer_manager_v1 *manager;
static struct wl_seat *seat;

static void Global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  else if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}
static void GlobalGone(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}
static const struct wl_registry_listener kRegistry = {Global, GlobalGone};

static uint32_t Milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int main(void) {
  struct wl_display *display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "pointer_helper: cannot connect to the compositor\n");
    return 1;
  }
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (manager == NULL) {
    fprintf(stderr, "pointer_helper: the compositor has no virtual pointers\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1 *pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  wl_display_roundtrip(display);
  printf("ready\n");
  fflush(stdout);
  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    double dx = 0, dy = 0;
    if (sscanf(line, "move %lf %lf", &dx, &dy) == 2) {
      zwlr_virtual_pointer_v1_motion(pointer, Milliseconds(), wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (strncmp(line, "click", 5) == 0) {
      const uint32_t left = 0x110; /* BTN_LEFT */
      zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), left, 1);
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, Milliseconds(), left, 0);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else {
      fprintf(stderr, "pointer_helper: unknown command: %s", line);
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "pointer_helper: the compositor went away\n");
      return 1;
    }
    printf("done\n");
    fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
