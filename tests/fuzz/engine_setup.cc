// The engine set-up shared by the fuzz targets.
#include "engine_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>

#include "functions.h"
#include "levels.h"
#include "recode.h"
#include "runtime_stack.h"
#include "screen.h"
#include "symbol_table.h"
#include "transform.h"
#include "vars.h"

void fuzz_engine_init() {
  static bool done = false;
  if (done) return;
  done = true;
  setlocale(LC_ALL, "C.UTF-8");
  // Must follow the LC_ALL call, which sets every category; numbers keep the C locale's decimal
  // point.
  setlocale(LC_NUMERIC, "C");
  init_levels();
  init_transforms();
  init_recodings();
  init_variables_stage1();
  init_functions();
  make_local_stack("TOP");
  main_screen = -1;  // $"..." prompts answer "" at once
  int null = open("/dev/null", O_WRONLY);
  // If /dev/null cannot be opened, output simply stays on standard output.
  if (null >= 0) dup2(null, STDOUT_FILENO);
}

// Needs fuzz_engine_init() first, as it takes down the "TOP" frame and puts an empty one in its
// place.
void fuzz_engine_reset() {
  destroy_var_aliases(&globals);
  destroy_local_stack();
  make_local_stack("TOP");
}

std::string fuzz_text(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  size_t nul = text.find('\0');
  // For example, the bytes "ab\0cd" give "ab".
  if (nul != std::string::npos) text.resize(nul);
  return text;
}
