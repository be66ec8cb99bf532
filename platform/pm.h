// SPDX-License-Identifier: MIT
// pm.h: the window-system interface the Quorvel programs are written against.
// Implemented by the files of platform/core/, on the state in core_state.h.
//
// What it offers: a Presentation Manager style API (anchor block, message
// queue, window class, standard frame window, placement, message loop with
// send and post, timers, paint bracket and rectangle fill, default window
// procedure), a graphics interface on a presentation space in pel units
// (drawing mode, colour, move and line, markers, character strings, single
// pels) and the calendar clock.
//
// The names, argument orders, handle values (NULLHANDLE 0, HWND_DESKTOP 1),
// message identifiers, colour indices, marker symbols and flag values are
// PM's. Coordinates are pels with (0, 0) at the lower-left corner of the
// client area and y upward.
//
// Underneath, the calls draw in software into a framebuffer that one of
// several displays shows (a real window on X11 or Wayland, a page in the
// browser, or a virtual headless display with a virtual clock). Handles
// carry a kind and a generation, so a stale or wrong handle makes a call do
// nothing and return FALSE, NULLHANDLE or GPI_ERROR. MPARAM and MRESULT are
// 32-bit integers. Only the operations the programs use are offered.
#pragma once

#include <cstdint>

// ---- Basic types ------------------------------------------------------------
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef ULONG BOOL;
typedef char* PSZ;
typedef const char* PCSZ;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef ULONG LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HDC;
typedef LHANDLE HPS;
typedef LHANDLE HMODULE;

#define NULLHANDLE ((LHANDLE)0)
#define HWND_DESKTOP ((HWND)1)

typedef ULONG MPARAM;
typedef ULONG MRESULT;

typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

struct POINTL {
    LONG x;
    LONG y;
};

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;  // exclusive
    LONG yTop;    // exclusive
};

struct SIZEL {
    LONG cx;
    LONG cy;
};

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;  // milliseconds since the display's clock started
    POINTL ptl;
    ULONG reserved;
};

struct DATETIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;
    SHORT timezone;  // minutes west of UTC at this moment
    UCHAR weekday;   // 0 = Sunday
};

// ---- Parameter packing ----------------------------------------------------------
#define MPFROM2SHORT(s1, s2) ((MPARAM)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define SHORT1FROMMP(mp) ((USHORT)((ULONG)(mp)&0xFFFF))
#define SHORT2FROMMP(mp) ((USHORT)(((ULONG)(mp) >> 16) & 0xFFFF))

// ---- Messages -------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0007
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON2DOWN 0x0074
#define WM_USER 0x1000

// ---- Class styles, window styles, frame flags, placement flags ---------------------
#define CS_SIZEREDRAW 0x00000004UL
#define WS_VISIBLE 0x80000000UL

#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_TASKLIST 0x00000800UL

#define SWP_SIZE 0x0001UL
#define SWP_MOVE 0x0002UL
#define SWP_ZORDER 0x0004UL
#define SWP_SHOW 0x0008UL
#define SWP_HIDE 0x0010UL
#define SWP_ACTIVATE 0x0080UL

// ---- Presentation space ---------------------------------------------------------
#define PU_PELS 0x00000008UL
#define GPIT_NORMAL 0x00000000UL
#define GPIA_ASSOC 0x00004000UL
#define DM_DRAW 1L

#define GPI_ERROR 0L
#define GPI_OK 1L

// Colour indices of the default colour table.
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L

// Marker symbols.
#define MARKSYM_CROSS 1L
#define MARKSYM_SMALLCIRCLE 10L

// ---- Window manager -----------------------------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, QMSG* pqmsg);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HDC WinOpenWindowDC(HWND hwnd);
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

// Ours, not PM's: why the last call that failed for want of something outside
// the program failed (the frame window could not be opened, memory ran out),
// and why WinGetMsg ended the loop without WM_QUIT: one line of text, no
// newline; "" when nothing has failed since WinInitialize. Kept across
// WinTerminate.
PCSZ WinQueryErrorText(void);

// ---- Graphics -------------------------------------------------------------------
HPS GpiCreatePS(HAB hab, HDC hdc, SIZEL* psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiSetDrawingMode(HPS hps, LONG lMode);
BOOL GpiSetColor(HPS hps, LONG lColor);
BOOL GpiMove(HPS hps, const POINTL* pptlPoint);
LONG GpiLine(HPS hps, const POINTL* pptlEndPoint);
BOOL GpiSetMarker(HPS hps, LONG lSymbol);
LONG GpiMarker(HPS hps, const POINTL* pptlPoint);
LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString);
LONG GpiSetPel(HPS hps, const POINTL* pptlPel);

// ---- Control program ------------------------------------------------------------
// The local date and time of the current clock, to the hundredth of a second.
// Local time follows the TZ environment variable (POSIX form). Returns 0, or
// 87 (ERROR_INVALID_PARAMETER) for a null pdt or a year DATETIME cannot hold.
ULONG DosGetDateTime(DATETIME* pdt);
