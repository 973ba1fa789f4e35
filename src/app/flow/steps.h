// The steps and screens of the program's own flow: start-up, the phone list
// load, the main screen, the configuration screen and the error traps.
// register_flow_steps() (engine.h) hands them to the step engine.
#pragma once

#include <string>

#include "app/flow/engine.h"

namespace app {

// start-up and settings (startup.cpp)
Step PROGRAM_START();
Step INIT();
Step CNFERROR();

// phone list (phonelist.cpp)
Step BEGIN();
Step BEGIN_1();
Step START();
Step START_1();
Step START_2();

// main screen, options menu, exit (mainscreen.cpp)
Step MENU();
Step MENU_1();
Step SCROLL();
Step BACK();
Step DOS();

// configuration screen (configure.cpp)
Step CONFIGURE();
Step CONFIGURE_1();
Step CONFIGURE_2();

// error traps and problem screens (traps.cpp)
Step MENUERR();
Step RESTART();
Step DISKFULL();
Step DISKFULL_1();
Step BADPGM();
Step BADPGM_1();
Step NOMEMORY();
Step NOMEMORY_1();

// Exit statuses of the two problem screens that end the program.
constexpr int EXIT_BADPGM = 2;
constexpr int EXIT_NOMEMORY = 3;

// The numeric value of a text as the settings use it: leading blanks, an
// optional sign, then decimal digits; 0 when it does not begin with a number.
// Saturates instead of overflowing.
long text_value(const std::string& text);

}  // namespace app
