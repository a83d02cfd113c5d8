// pmstart.h: the life of the front end. pm_backend_start brings the window up (anchor block,
// queue, keyboard converter, window class, frame and client, presentation space, font, grid,
// off-screen buffer, size, focus and caret timer), starts the engine thread, runs the message
// loop until the quit message and takes the window down again. Each step goes to "vintrel.log".
//
// The terminal itself is pmterm.h's, the messages pmwinproc.h's, the engine's side pmglue.h's.
//
// Threads: pm_backend_start runs on the process's first thread, which becomes the front-end
// thread; the engine thread runs engine_thread. pm_mark_ready is the engine's.
#ifndef ZELK_PMSTART_H
#define ZELK_PMSTART_H

#include <atomic>
#include <cstddef>
#include <mutex>

#include "pmwin.h"

// The engine thread's stack. The interpreter nests up to 20000 script frames, each several C++
// frames deep under the sanitizers, which a few hundred KiB cannot hold.
inline constexpr size_t kEngineStackSize = 256u * 1024 * 1024;

extern int eng_argc;     // main's arguments, kept for the engine thread
extern char **eng_argv;  // borrowed from main
extern HAB hab;          // the front-end thread's anchor block
extern HMQ hmq;          // the front-end thread's queue; the engine thread posts WM_QUIT to it
// 1 once the engine's main screen exists: from then on resizes go to the engine and keys and
// clicks are taken. Written by the engine thread, read by the front-end thread.
extern std::atomic<int> pm_ready;
// Text for the menu and title messages: written by the engine before it posts the message, read
// by the front-end thread when the message arrives.
extern char pm_pending_menu[128];
extern char pm_pending_title[256];
extern std::mutex pm_pending_lock;  // guards pm_pending_menu and pm_pending_title

// What the engine thread runs; zelk_engine_main unless a test puts its own engine here.
extern int (*pm_engine_main)(int argc, char **argv);

// The whole life of the front-end thread. Returns 0 after the message loop ended, -1 when the
// window system could not be started (nothing is torn down then).
int pm_backend_start(int argc, char **argv);

// Body of the engine thread: runs pm_engine_main(eng_argc, eng_argv) and then posts WM_QUIT.
void engine_thread();
// 1 while the engine thread runs pm_engine_main. Written by the engine thread.
extern std::atomic<int> pm_engine_running;

// The exit routine's side of an orderly end, called on the engine thread before the process runs
// its exit handlers: asks the front-end thread to leave its message loop and waits until the loop
// has ended and the window is down. From then on the front-end thread touches nothing: it waits
// for the process to end. Returns at once when no message loop runs in this process (never
// started, already ended, or a forked child), or on the front-end thread itself. A front end that
// does not stop within kFrontEndStopMs (a starved thread on a loaded machine) ends the process
// with status 0, as asked, but without the exit handlers, since running them under a live window
// is what this call is for. After the display was lost the
// process ends here with status 0 and no exit handlers (they would wait for the lost display).
void pm_stop_front_end();
inline constexpr int kFrontEndStopMs = 5000;

// Engine thread: the main screen exists. Also asks for one redraw (pm_request_resize), so that a
// size the front end gave the grid while the engine was starting reaches the layout.
void pm_mark_ready();

#endif
