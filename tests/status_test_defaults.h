// Puts the SET variables that the status-bar tests change back to their defaults, because the
// test binary keeps one set of variables for every suite.
#ifndef ZELK_TESTS_STATUS_TEST_DEFAULTS_H
#define ZELK_TESTS_STATUS_TEST_DEFAULTS_H

#include <string>

#include "vars.h"

inline void restore_status_variables() {
  const int indices[] = {CHANNEL_NAME_WIDTH_VAR, CLOCK_VAR, HIDE_PRIVATE_CHANNELS_VAR,
                         INSERT_MODE_VAR, SHOW_STATUS_ALL_VAR};
  auto restore = [](int index) {
    const VarDefault &row = var_defaults[index];
    if (row.type == kVarStr)
      set_var_value(index, row.string, 0);
    else if (row.type == kVarBool)
      set_var_value(index, row.integer ? "ON" : "OFF", 0);
    else
      set_var_value(index, std::to_string(row.integer).c_str(), 0);
  };
  for (int index : indices) restore(index);
  for (int index = STATUS_AWAY_VAR; index <= STATUS_WINDOW_VAR; index++) restore(index);
}

#endif
