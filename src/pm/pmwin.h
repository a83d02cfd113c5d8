// pmwin.h: the window-system layer under the front end. It offers the window, message-queue,
// timer, drawing, font and keyboard-conversion calls the front end is written against, under the
// names of the window system the client was first written for, with our own declarations. Above
// this header nothing knows which backend draws: the front end reaches the screen only through it.
//
// The backend built now keeps everything in memory: each window has a 24-bit pixel surface, each
// thread that made a queue has a thread-safe message queue with posted messages and timers, and
// text is drawn with a built-in monospaced font. Tests drive it through pmwin_headless.h.
//
// Threads: a window and its queue belong to the thread that created the queue. WinPostMsg,
// WinPostQueueMsg and pm_begin_thread may be called from any thread; every other call from the
// thread that owns the window, presentation space or queue it names.
#ifndef ZELK_PMWIN_H
#define ZELK_PMWIN_H

#include <cstddef>
#include <cstdint>

// ---- Basic types --------------------------------------------------------------------------------
using ULONG = uint32_t;
using LONG = int32_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using BYTE = uint8_t;
using BOOL = uint32_t;  // 0 = false
using LHANDLE = uint32_t;
using HAB = LHANDLE;  // anchor block: one per thread that uses the layer
using HMQ = LHANDLE;  // message queue
using HWND = LHANDLE;
using HPS = LHANDLE;  // presentation space: drawing state bound to a surface
using HDC = LHANDLE;  // device context: a window's surface or a memory one
using HBITMAP = LHANDLE;
using MPARAM = uintptr_t;
using MRESULT = uintptr_t;
using FIXED = int32_t;  // 16.16 fixed point
using UniChar = uint16_t;

inline constexpr BOOL kTrue = 1;
inline constexpr BOOL kFalse = 0;

inline constexpr MPARAM MPFROM2SHORT(USHORT low, USHORT high) {
  return static_cast<MPARAM>(low) | (static_cast<MPARAM>(high) << 16);
}
inline constexpr USHORT SHORT1FROMMP(MPARAM mp) {
  return static_cast<USHORT>(mp & 0xFFFF);
}
inline constexpr USHORT SHORT2FROMMP(MPARAM mp) {
  return static_cast<USHORT>((mp >> 16) & 0xFFFF);
}

struct POINTL {
  LONG x;
  LONG y;
};

// Window coordinates: y grows upwards from the bottom edge; xRight and yTop are exclusive.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};

struct SIZEL {
  LONG cx;
  LONG cy;
};

struct SIZEF {
  FIXED cx;
  FIXED cy;
};

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;  // milliseconds since the layer started
  POINTL ptl;
};

using PFNWP = MRESULT (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Logical font attributes (56 bytes).
struct FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;
  LONG lMatch;
  char szFacename[32];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);

// Metrics of one font (228 bytes); only the fields below carry values.
struct FONTMETRICS {
  char szFamilyname[32];
  char szFacename[32];
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lMaxBaselineExt;
  LONG lMatch;
  USHORT fsType;            // FM_TYPE_*
  USHORT fsDefn;            // FM_DEFN_*
  SHORT sNominalPointSize;  // decipoints
  BYTE reserved[228 - 94];
};
static_assert(sizeof(FONTMETRICS) == 228);

struct BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  BYTE reserved[64 - 16];
};
static_assert(sizeof(BITMAPINFOHEADER2) == 64);

// Device open data for DevOpenDC: log address, driver name, then unused fields.
struct DEVOPENSTRUC {
  const char *pszLogAddress;
  const char *pszDriverName;
  const void *rest[7];
};

// ---- Constants ----------------------------------------------------------------------------------
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_TOP = 3;

inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_UPDATEFRAME = 0x0042;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_USER = 0x1000;

// Key flags in the low 16 bits of a WM_CHAR's first parameter. With KC_CHAR the low 16 bits of
// the second parameter hold the character as one UTF-16 unit: a character beyond U+FFFF comes as
// two WM_CHARs, its high surrogate first.
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;

// Virtual keys, in the high 16 bits of a WM_CHAR's second parameter.
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_NEWLINE = 0x08;
inline constexpr USHORT VK_SPACE = 0x0B;
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_ENTER = 0x1E;
inline constexpr USHORT VK_F1 = 0x20;

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

inline constexpr ULONG FCF_TITLEBAR = 0x0001;
inline constexpr ULONG FCF_SYSMENU = 0x0002;
inline constexpr ULONG FCF_MENU = 0x0004;
inline constexpr ULONG FCF_SIZEBORDER = 0x0008;
inline constexpr ULONG FCF_MINBUTTON = 0x0010;
inline constexpr ULONG FCF_MAXBUTTON = 0x0020;
inline constexpr ULONG FCF_SHELLPOSITION = 0x0400;
inline constexpr ULONG FCF_TASKLIST = 0x0800;

inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;

inline constexpr ULONG PU_PELS = 0x0008;
inline constexpr ULONG GPIT_MICRO = 0x1000;
inline constexpr ULONG GPIA_ASSOC = 0x4000;
inline constexpr LONG LCOLF_RGB = 2;
inline constexpr ULONG QF_PUBLIC = 0x0001;
inline constexpr LONG OD_MEMORY = 8;
inline constexpr LONG CAPS_HORIZONTAL_FONT_RES = 22;
inline constexpr LONG CAPS_VERTICAL_FONT_RES = 23;
inline constexpr LONG ROP_SRCCOPY = 0x00CC;
inline constexpr ULONG BBO_IGNORE = 2;
inline constexpr ULONG WA_NOTE = 2;
inline constexpr HDC HDC_ERROR = static_cast<HDC>(-1);
inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG FONT_DEFAULT = 1;
inline constexpr LONG FONT_MATCH = 2;

inline constexpr USHORT FM_TYPE_FIXED = 0x0001;
inline constexpr USHORT FM_DEFN_OUTLINE = 0x0001;
inline constexpr USHORT FATTR_FONTUSE_NOMIX = 0x0002;
inline constexpr USHORT FATTR_FONTUSE_OUTLINE = 0x0004;

inline constexpr ULONG PMERR_INVALID_PARAMETER = 0x1208;
inline constexpr ULONG PMERR_INVALID_HWND = 0x1001;

// ---- Anchor blocks and queues -------------------------------------------------------------------
// Returns the calling thread's anchor block (a new one the first time); 0 when the backend cannot
// start.
HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
// The last error code recorded for this thread (0 when none), cleared by reading it.
ULONG WinGetLastError(HAB hab);

// Makes the calling thread's message queue; 0 when it already has one or hab is unknown.
HMQ WinCreateMsgQueue(HAB hab, LONG size);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Waits for the next message of the calling thread's queue: posted messages first, then a paint
// of an invalidated window, then due timers. Returns false once it has taken WM_QUIT.
BOOL WinGetMsg(HAB hab, QMSG *msg, HWND filter, ULONG first, ULONG last);
MRESULT WinDispatchMsg(HAB hab, const QMSG *msg);
// Any thread. Queue 0 means the calling thread's own queue. False when the queue is gone.
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Any thread: queues the message for the thread that owns hwnd. False for an unknown window.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls the window's procedure at once, on the calling thread.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A timer that posts WM_TIMER (first parameter = id) to hwnd every `ms` milliseconds. Returns the
// id, 0 on failure.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG ms);
// Stops that timer; false when there was none.
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id);

// ---- Windows ------------------------------------------------------------------------------------
BOOL WinRegisterClass(HAB hab, const char *name, PFNWP proc, ULONG style, ULONG window_words);
// Makes a frame window and its client window of a registered class. Returns the frame (0 on
// failure) and stores the client in *client.
HWND WinCreateStdWindow(HWND parent, ULONG style, const ULONG *frame_flags, const char *class_name,
                        const char *title, ULONG client_style, ULONG module, ULONG resource_id,
                        HWND *client);
// Destroys a frame and its client (each gets WM_DESTROY first). False for an unknown window.
BOOL WinDestroyWindow(HWND hwnd);
// Sizes and places a frame; the client fills the frame and gets WM_SIZE (old size in the first
// parameter, new in the second) when its size changed.
BOOL WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
BOOL WinQueryWindowRect(HWND hwnd, RECTL *rect);
// Adds a rectangle (null: the whole window) to the window's area to be painted.
BOOL WinInvalidateRect(HWND hwnd, const RECTL *rect, BOOL include_children);
// Starts painting: stores the invalid area in *rect, validates it and returns hps (or the window's
// own presentation space when hps is 0).
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL *rect);
BOOL WinEndPaint(HPS hps);
BOOL WinSetWindowText(HWND hwnd, const char *text);
BOOL WinAlarm(HWND desktop, ULONG style);

// ---- Device contexts, presentation spaces and bitmaps
// ---------------------------------------------
HDC WinOpenWindowDC(HWND hwnd);
HDC DevOpenDC(HAB hab, LONG type, const char *token, LONG count, const DEVOPENSTRUC *data,
              HDC compatible);
LONG DevCloseDC(HDC hdc);
BOOL DevQueryCaps(HDC hdc, LONG start, LONG count, LONG *values);
HPS GpiCreatePS(HAB hab, HDC hdc, const SIZEL *size, ULONG options);
BOOL GpiDestroyPS(HPS hps);
// The device context of a presentation space; HDC_ERROR when hps is unknown.
HDC GpiQueryDevice(HPS hps);
BOOL GpiCreateLogColorTable(HPS hps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG *table);
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2 *header, ULONG options, const BYTE *bits,
                        const void *info);
// Selects a bitmap into a memory presentation space (0 deselects). Returns the previous bitmap.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL GpiDeleteBitmap(HBITMAP hbm);
BOOL GpiSetCp(HPS hps, USHORT code_page);  // 1200 = text in 16-bit units

// ---- Fonts --------------------------------------------------------------------------------------
// With *count 0 returns how many public fonts of the face there are; otherwise fills up to *count
// records, stores how many it filled in *count and returns how many were left out.
LONG GpiQueryFonts(HPS hps, ULONG options, const char *face, LONG *count, LONG metrics_length,
                   FONTMETRICS *metrics);
// FONT_MATCH, FONT_DEFAULT (an outline font stood in) or GPI_ERROR.
LONG GpiCreateLogFont(HPS hps, const char *name, LONG lcid, const FATTRS *attrs);
BOOL GpiSetCharSet(HPS hps, LONG lcid);
BOOL GpiSetCharBox(HPS hps, const SIZEF *box);
BOOL GpiQueryFontMetrics(HPS hps, LONG length, FONTMETRICS *metrics);

// ---- Drawing (colours are 0xRRGGBB once the RGB colour table is set)
// ------------------------------
BOOL WinFillRect(HPS hps, const RECTL *rect, LONG color);
BOOL GpiSetColor(HPS hps, LONG color);
BOOL GpiSetBackColor(HPS hps, LONG color);
// Draws `count` bytes of text (16-bit little-endian units under code page 1200) with the left edge
// of the first character at pt->x and its baseline at pt->y. Only the glyphs are drawn.
BOOL GpiCharStringAt(HPS hps, const POINTL *pt, LONG count, const char *text);
BOOL GpiMove(HPS hps, const POINTL *pt);
// A line from the current position to *pt, both ends included; *pt becomes the current position.
LONG GpiLine(HPS hps, const POINTL *pt);
// Copies the source rectangle (points[2] and the size of points[0]..points[1]) to the target
// rectangle points[0]..points[1] (upper-right exclusive).
LONG GpiBitBlt(HPS target, HPS source, LONG count, const POINTL *points, LONG rop, ULONG options);

// ---- The display --------------------------------------------------------------------------------
// After the first message queue exists: why no window can be seen when the program asked for its
// real window and no display could be opened (a static string such as "DISPLAY is not set"); the
// in-memory layer then still runs the queues, but nobody can see or type into its window. Null
// when a window is shown or the in-memory layer was chosen (the tests).
const char *pm_display_missing();
// True when what is drawn into a window reaches the display only after the paint that drew it
// has ended (the real window shows its pixels between messages), so that an off-screen copy
// would only keep every pixel twice; false without a display.
bool pm_window_buffered();
// Set by the program before the first message queue exists; called on the window's thread when
// the display goes away under an open window (its server ended or the connection broke). It must
// not return: nothing can be drawn or read any more. Unset, the process ends with status 1.
extern void (*pm_display_lost)();

// ---- Threads ------------------------------------------------------------------------------------
// Starts a detached thread running body(arg) with a stack of stack_size bytes. Returns 0, or -1
// when the thread could not be made.
int pm_begin_thread(void (*body)(void *), size_t stack_size, void *arg);

#endif
