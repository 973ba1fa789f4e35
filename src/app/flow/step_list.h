// Every step of the program once, in one list: the enum app::Step, the
// steps' names, their registration and the check that none is missing all
// come from here. FLOW, ENTRY and DIALING are each called with a step's
// identifier (the name of its enum value and of its function) and its name;
// which of the three says where it lives: the program's own flow
// (app/flow/steps.h), adding, editing and deleting entries
// (app/flow/entries.h) or dialing (app/dialing/dialing.h).
#pragma once

#define TELVIX_STEPS(FLOW, ENTRY, DIALING)                                                        \
    /* start-up and settings */                                                                   \
    FLOW(PROGRAM_START, "PROGRAM_START") FLOW(INIT, "INIT") FLOW(CNFERROR, "CNFERROR")             \
    /* phone list */                                                                              \
    FLOW(BEGIN, "BEGIN") FLOW(BEGIN_1, "BEGIN.1") FLOW(START, "START") FLOW(START_1, "START.1")    \
    FLOW(START_2, "START.2")                                                                      \
    /* main screen */                                                                             \
    FLOW(MENU, "MENU") FLOW(MENU_1, "MENU.1") FLOW(SCROLL, "SCROLL") FLOW(BACK, "BACK")            \
    FLOW(DOS, "DOS")                                                                              \
    /* configuration */                                                                           \
    FLOW(CONFIGURE, "CONFIGURE") FLOW(CONFIGURE_1, "CONFIGURE.1") FLOW(CONFIGURE_2, "CONFIGURE.2") \
    /* adding, editing, deleting */                                                               \
    ENTRY(ADD, "ADD") ENTRY(EDIT, "EDIT") ENTRY(DEL, "DEL") ENTRY(DEL_1, "DEL.1")                  \
    ENTRY(DEL_2, "DEL.2")                                                                         \
    /* trap steps and problem screens */                                                          \
    FLOW(MENUERR, "MENUERR") FLOW(RESTART, "RESTART") FLOW(DISKFULL, "DISKFULL")                   \
    FLOW(DISKFULL_1, "DISKFULL.1") FLOW(BADPGM, "BADPGM") FLOW(BADPGM_1, "BADPGM.1")               \
    FLOW(NOMEMORY, "NOMEMORY") FLOW(NOMEMORY_1, "NOMEMORY.1")                                     \
    /* dialing */                                                                                 \
    DIALING(DIALNUM, "DIALNUM") DIALING(SET4DIAL, "SET4DIAL") DIALING(INITMODEM, "INITMODEM")      \
    DIALING(DIAL, "DIAL") DIALING(DIAL_1, "DIAL.1") DIALING(DIAL_2, "DIAL.2")                      \
    DIALING(DIAL_3, "DIAL.3") DIALING(DIAL_4, "DIAL.4") DIALING(DIAL_5, "DIAL.5")                  \
    DIALING(SILENT_MODEM, "SILENT_MODEM") DIALING(REDIAL, "REDIAL")                                \
    DIALING(CONNECTED, "CONNECTED") DIALING(DIAL_ABORT, "DIAL.ABORT") DIALING(MODEMOFF, "MODEMOFF") \
    DIALING(RESULT_WAIT, "RESULT_WAIT")                                                           \
    /* call timer and call log */                                                                 \
    DIALING(TIMER_START, "TIMER_START") DIALING(MAINLOOP, "MAINLOOP") DIALING(CALL_END, "CALL_END") \
    DIALING(DONEERR, "DONEERR") DIALING(DONEERR_1, "DONEERR.1") DIALING(FINISHED, "FINISHED")      \
    /* manual dialing, viewing the log */                                                         \
    DIALING(MANUAL, "MANUAL") DIALING(VIEWLOG, "VIEWLOG")

// Expansions for TELVIX_STEPS: a step as nothing, and a step's registration.
#define TELVIX_STEP_NONE(id, name)
#define TELVIX_STEP_REGISTER(id, name) ::app::register_step(::app::Step::id, &id);
