// The Windows side of the Wine suite: starts a program with an exact raw
// command line through CreateProcessA, acts as its user at every message box
// it shows, and tells on standard output what it saw, one line per fact.
//
//   namescore_driver <program> <command line> [hold <mode> <path>]...
//                    [probe <path>]... [debug]
//
// <program>, <command line> and <path> are byte strings in hexadecimal, so
// that no quoting stands between the test and the raw command line. Before
// the start, each hold opens <path> and keeps it open to the end, by <mode>:
//   deny   for reading, sharing nothing
//   write  for writing, sharing reading and writing
//   read   for reading, sharing reading, writing and deleting
// While the first box is open, each probe tries to open <path> for reading
// and for writing, both sharing everything. With debug the driver starts the
// program as its debugger.
//
// Lines written, in this order (hexadecimal values are "-" when empty):
//   started <0, or the error of CreateProcessA>
//   exception <code> <first chance 1|0>        debug only, per exception
//   box <title> <text> <icon> <buttons> <ok> <alive> <others>   per box
//   probe <path> <read error> <write error>     at the first box
//   foreign <title>      a visible window of another program appeared
//   stray <count of the program's visible windows that were no box>
//   exit <code> | killed timeout|foreign
// <icon>: stop, exclamation, information, question, application, none, or
// unclear; <buttons>: visible buttons; <ok>: 1 when the only button is an
// OK button with the command IDOK; <alive>: 1 when the program was still
// running with the box open; <others>: visible windows of other programs.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hex_text.h"

namespace {

using namescore::testing_support::FromHex;
using namescore::testing_support::ToHex;

// A program that neither ends nor shows a box for this long has hung.
constexpr DWORD kRunLimitMs = 60000;
// How long a shown box may take to paint its icon, and to close after OK.
constexpr DWORD kBoxLimitMs = 10000;
constexpr DWORD kPollMs = 10;

struct Hold {
  std::string mode;
  std::string path;
};

struct Request {
  std::string program;
  std::string command_line;
  std::vector<Hold> holds;
  std::vector<std::string> probes;
  bool debug = false;
};

bool ParseRequest(int argc, char** argv, Request* request) {
  if (argc < 3) return false;
  if (!FromHex(argv[1], &request->program)) return false;
  if (!FromHex(argv[2], &request->command_line)) return false;
  for (int i = 3; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "hold" && i + 2 < argc) {
      Hold hold;
      hold.mode = argv[i + 1];
      if (!FromHex(argv[i + 2], &hold.path)) return false;
      request->holds.push_back(hold);
      i += 2;
    } else if (word == "probe" && i + 1 < argc) {
      std::string path;
      if (!FromHex(argv[++i], &path)) return false;
      request->probes.push_back(path);
    } else if (word == "debug") {
      request->debug = true;
    } else {
      return false;
    }
  }
  return true;
}

// Opens `hold.path` as its mode says; INVALID_HANDLE_VALUE on failure.
HANDLE OpenHold(const Hold& hold) {
  DWORD access = GENERIC_READ;
  DWORD share = 0;
  if (hold.mode == "write") {
    access = GENERIC_WRITE;
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else if (hold.mode == "read") {
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  } else if (hold.mode != "deny") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileA(hold.path.c_str(), access, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// 0 when `path` opens with `access` while sharing everything, else the error.
DWORD ProbeOpen(const std::string& path, DWORD access) {
  const HANDLE file =
      CreateFileA(path.c_str(), access,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return 0;
}

// The program under test, run plainly or under this driver as its debugger.
class Child {
 public:
  // 0 once started, else the error of CreateProcessA.
  DWORD Start(const Request& request) {
    debug_ = request.debug;
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    std::vector<char> command_line(request.command_line.begin(),
                                   request.command_line.end());
    command_line.push_back('\0');
    PROCESS_INFORMATION info;
    if (!CreateProcessA(request.program.c_str(), command_line.data(), nullptr,
                        nullptr, FALSE, debug_ ? DEBUG_ONLY_THIS_PROCESS : 0,
                        nullptr, nullptr, &startup, &info)) {
      return GetLastError();
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    return 0;
  }

  // Waits up to `ms` for the program to end, answering debug events on the
  // way; true once it has ended.
  bool Wait(DWORD ms) {
    if (ended_) return true;
    if (!debug_) {
      if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return false;
      GetExitCodeProcess(process_, &exit_code_);
      ended_ = true;
      return true;
    }
    const DWORD start = GetTickCount();
    for (;;) {
      const DWORD spent = GetTickCount() - start;
      DEBUG_EVENT event;
      if (!WaitForDebugEvent(&event, spent < ms ? ms - spent : 0)) {
        return false;
      }
      AnswerDebugEvent(event);
      if (ended_) return true;
    }
  }

  void Terminate() {
    TerminateProcess(process_, 255);
    while (!Wait(kRunLimitMs)) {
    }
  }

  DWORD id() const { return id_; }
  DWORD exit_code() const { return exit_code_; }

 private:
  void AnswerDebugEvent(const DEBUG_EVENT& event) {
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr)
          CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr)
          CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_DEBUG_INFO& info = event.u.Exception;
        const DWORD code = info.ExceptionRecord.ExceptionCode;
        if (code == EXCEPTION_BREAKPOINT && !seen_loader_breakpoint_) {
          seen_loader_breakpoint_ = true;
        } else {
          std::printf("exception %08lX %lu\n", code, info.dwFirstChance);
          status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        exit_code_ = event.u.ExitProcess.dwExitCode;
        ended_ = true;
        break;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }

  bool debug_ = false;
  bool seen_loader_breakpoint_ = false;
  bool ended_ = false;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  DWORD exit_code_ = 0;
};

std::string WindowText(HWND window) {
  char text[4096];
  const int length = GetWindowTextA(window, text, sizeof(text));
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string ClassOf(HWND window) {
  char name[256];
  const int length = GetClassNameA(window, name, sizeof(name));
  return std::string(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

DWORD OwnerOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsIconControl(HWND window) {
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  return ClassOf(window) == "Static" && (style & SS_TYPEMASK) == SS_ICON;
}

// A rectangle of 32-bit pixels, 0x00RRGGBB each.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bits;
};

// Draws into a fresh 32-bit bitmap of `width` x `height` with `draw(dc)`.
template <typename Draw>
Pixels Paint(int width, int height, Draw draw) {
  Pixels pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory, screen);
    GdiFlush();
    const uint32_t* first = static_cast<const uint32_t*>(bits);
    pixels.width = width;
    pixels.height = height;
    pixels.bits.assign(first, first + width * height);
    for (uint32_t& pixel : pixels.bits) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// How many pixels differ visibly.
int Distance(const Pixels& a, const Pixels& b) {
  if (a.bits.size() != b.bits.size()) return 1 << 30;
  int differing = 0;
  for (std::size_t i = 0; i < a.bits.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int x = static_cast<int>((a.bits[i] >> shift) & 0xFF);
      const int y = static_cast<int>((b.bits[i] >> shift) & 0xFF);
      if (std::abs(x - y) > 40) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

// Which standard icon the icon control shows on the screen, compared with
// each one drawn on the control's own background; "" while none matches.
std::string IdentifyIcon(HWND control) {
  RECT rect;
  if (!GetWindowRect(control, &rect)) return "";
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return "";
  const Pixels shown = Paint(width, height, [&](HDC memory, HDC screen) {
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  });
  if (shown.bits.empty()) return "";
  // The corners of every standard icon are transparent.
  const uint32_t background = shown.bits[0];
  const COLORREF background_ref = RGB(
      (background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);

  struct Candidate {
    const char* name;
    LPCSTR id;
  };
  const Candidate candidates[] = {
      {"stop", IDI_HAND},
      {"exclamation", IDI_EXCLAMATION},
      {"information", IDI_ASTERISK},
      {"question", IDI_QUESTION},
      {"application", IDI_APPLICATION},
  };
  std::string best;
  int best_distance = width * height / 20 + 1;
  for (const Candidate& candidate : candidates) {
    const HICON icon = LoadIconA(nullptr, candidate.id);
    const Pixels drawn = Paint(width, height, [&](HDC memory, HDC) {
      const RECT all = {0, 0, width, height};
      const HBRUSH brush = CreateSolidBrush(background_ref);
      FillRect(memory, &all, brush);
      DeleteObject(brush);
      DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    });
    const int distance = Distance(shown, drawn);
    if (distance < best_distance) {
      best_distance = distance;
      best = candidate.name;
    }
  }
  return best;
}

struct BoxReport {
  std::string title;
  std::string text;
  std::string icon = "none";
  int buttons = 0;
  bool ok = false;
  bool alive = false;
  int others = 0;
  HWND ok_button = nullptr;
};

// Waits until the box shows its icon, if it has one.
std::string WaitForIcon(Child& child, HWND box) {
  HWND control = nullptr;
  for (HWND window : ChildWindows(box)) {
    if (IsIconControl(window) && IsWindowVisible(window)) control = window;
  }
  if (control == nullptr) return "none";
  // A message box without an icon may keep an empty icon control.
  if (SendMessageA(control, STM_GETICON, 0, 0) == 0) return "none";
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kBoxLimitMs) {
    const std::string icon = IdentifyIcon(control);
    if (!icon.empty()) return icon;
    if (child.Wait(kPollMs)) break;
  }
  return "unclear";
}

BoxReport ReadBox(Child& child, HWND box) {
  BoxReport report;
  report.icon = WaitForIcon(child, box);
  report.title = WindowText(box);
  HWND text_control = GetDlgItem(box, 0xFFFF);
  std::vector<HWND> buttons;
  for (HWND window : ChildWindows(box)) {
    if (!IsWindowVisible(window)) continue;
    const std::string class_name = ClassOf(window);
    if (class_name == "Button") buttons.push_back(window);
    if (text_control == nullptr && class_name == "Static" &&
        !IsIconControl(window)) {
      text_control = window;
    }
  }
  if (text_control != nullptr) report.text = WindowText(text_control);
  report.buttons = static_cast<int>(buttons.size());
  if (buttons.size() == 1 && GetDlgCtrlID(buttons[0]) == IDOK &&
      WindowText(buttons[0]) == "OK") {
    report.ok = true;
    report.ok_button = buttons[0];
  }
  for (HWND window : TopLevelWindows()) {
    if (window != box && IsWindowVisible(window) &&
        OwnerOf(window) != GetCurrentProcessId()) {
      ++report.others;
    }
  }
  report.alive = !child.Wait(0);
  return report;
}

// Presses the box's OK button and waits until the box is gone.
void Acknowledge(Child& child, HWND box, HWND ok_button) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(ok_button));
  const DWORD start = GetTickCount();
  while (IsWindow(box) && GetTickCount() - start < kBoxLimitMs) {
    if (child.Wait(kPollMs)) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  if (!ParseRequest(argc, argv, &request)) {
    std::fprintf(stderr,
                 "usage: namescore_driver <program hex> <command "
                 "line hex> [hold deny|write|read <path hex>]... "
                 "[probe <path hex>]... [debug]\n");
    return 2;
  }
  std::vector<HANDLE> held;
  for (const Hold& hold : request.holds) {
    const HANDLE file = OpenHold(hold);
    if (file == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot hold %s: error %lu\n", hold.path.c_str(),
                   GetLastError());
      return 2;
    }
    held.push_back(file);
  }

  Child child;
  const DWORD start_error = child.Start(request);
  std::printf("started %lu\n", start_error);
  if (start_error != 0) return 0;

  std::set<HWND> boxes;
  std::set<HWND> strays;
  std::string killed;
  const DWORD own_id = GetCurrentProcessId();
  DWORD quiet_since = GetTickCount();
  while (killed.empty() && !child.Wait(kPollMs)) {
    HWND box = nullptr;
    for (HWND window : TopLevelWindows()) {
      if (!IsWindowVisible(window) || boxes.count(window) != 0) continue;
      const DWORD owner = OwnerOf(window);
      if (owner == child.id()) {
        if (ClassOf(window) == "#32770") {
          box = window;
        } else {
          strays.insert(window);
        }
      } else if (owner != own_id) {
        // Another program's window, such as a crash dialog: the run has
        // gone wrong, and waiting would only wait for that window.
        std::printf("foreign %s\n", ToHex(WindowText(window)).c_str());
        killed = "foreign";
      }
    }
    if (!killed.empty()) break;
    if (box != nullptr) {
      const bool first = boxes.empty();
      boxes.insert(box);
      const BoxReport report = ReadBox(child, box);
      std::printf("box %s %s %s %d %d %d %d\n", ToHex(report.title).c_str(),
                  ToHex(report.text).c_str(), report.icon.c_str(),
                  report.buttons, report.ok ? 1 : 0, report.alive ? 1 : 0,
                  report.others);
      if (first) {
        for (const std::string& path : request.probes) {
          std::printf("probe %s %lu %lu\n", ToHex(path).c_str(),
                      ProbeOpen(path, GENERIC_READ),
                      ProbeOpen(path, GENERIC_WRITE));
        }
      }
      Acknowledge(child, box, report.ok_button);
      quiet_since = GetTickCount();
    } else if (GetTickCount() - quiet_since > kRunLimitMs) {
      killed = "timeout";
    }
  }
  if (!killed.empty()) child.Terminate();
  std::printf("stray %d\n", static_cast<int>(strays.size()));
  if (killed.empty()) {
    std::printf("exit %lu\n", child.exit_code());
  } else {
    std::printf("killed %s\n", killed.c_str());
  }
  std::fflush(stdout);
  for (HANDLE file : held) CloseHandle(file);
  return 0;
}
