#include "platform/message_box.h"

#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/input.h"
#include "platform/thread_messages.h"
#include "platform/toolkit_keys.h"
#include "platform/toolkit_window.h"
#include "platform/video.h"

namespace platform {
namespace {

std::atomic<MessageBoxHandler> g_handler{nullptr};
std::atomic<bool> g_shown{true};
std::atomic<MessageBoxWatcher> g_watcher{nullptr};
GtkWidget* g_openBox = nullptr;  // main thread only

// Boxes are shown on the main thread; before there is one, on the process's first thread.
bool OnBoxThread() {
  if (IsMainThread()) return true;
  return MainThreadId() == 0 && static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

// Requests of other threads keep being served while the box waits for the user. A close
// request (a signal from outside, the main window's close box) answers the box as its button
// that does nothing; the request itself stays for the program's loop.
gboolean ServeWhileOpen(gpointer box) {
  ServeRequests();
  ServeGameWindowWhileModal();
  HoldKeyboard(GTK_WIDGET(box));
  if (auto watcher = g_watcher.load()) watcher();
  if (CloseSignalPending() || WindowCloseWaiting())
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  return G_SOURCE_CONTINUE;
}

// The toolkit's response of the button that gives the answer.
gint ResponseFor(int answer) {
  return answer == kAnswerYes      ? GTK_RESPONSE_YES
         : answer == kAnswerNo     ? GTK_RESPONSE_NO
         : answer == kAnswerCancel ? GTK_RESPONSE_CANCEL
                                   : GTK_RESPONSE_OK;
}

int ShowGtkBox(const std::string& text, const std::string& caption, int type) {
  // The toolkit is shared with the dialogs: started once, the same way, and known to hold
  // the font configuration from then on.
  if (!StartDialogToolkit()) return 0;
  const int buttons = type & 0xF;
  GtkMessageType kind = GTK_MESSAGE_INFO;
  switch (type & 0xF0) {
    case kIconError:
      kind = GTK_MESSAGE_ERROR;
      break;
    case kIconQuestion:
      kind = GTK_MESSAGE_QUESTION;
      break;
    case kIconWarning:
      kind = GTK_MESSAGE_WARNING;
      break;
    default:
      kind = buttons == kBoxYesNo ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO;
  }
  GtkButtonsType set = buttons == kBoxYesNo      ? GTK_BUTTONS_YES_NO
                       : buttons == kBoxOkCancel ? GTK_BUTTONS_OK_CANCEL
                                                 : GTK_BUTTONS_OK;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, set, "%s", text.c_str());
  UseTheWindowManagersTitleBar(box);
  gtk_window_set_title(GTK_WINDOW(box), WindowName(caption).c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  BelongToGameWindow(box);
  OfferOnlyMoveAndClose(box);
  WrapMessageText(box);
  NarrowToWorkArea(box);
  HoldInWorkArea(box);
  // Return presses the default button, and the box opens with the focus on it (the toolkit
  // would otherwise focus "No", and a user who answers with Return expects Yes).
  gtk_dialog_set_default_response(GTK_DIALOG(box), ResponseFor(DefaultAnswer(type)));
  guint serving = g_timeout_add(5, &ServeWhileOpen, box);
  g_openBox = box;
  gint response = GTK_RESPONSE_NONE;
  {
    cModalWindow modal;
    response = gtk_dialog_run(GTK_DIALOG(box));
  }
  g_openBox = nullptr;
  g_source_remove(serving);
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  switch (response) {
    case GTK_RESPONSE_YES:
      return kAnswerYes;
    case GTK_RESPONSE_NO:
      return kAnswerNo;
    case GTK_RESPONSE_CANCEL:
      return kAnswerCancel;
    case GTK_RESPONSE_OK:
      return kAnswerOk;
    default:
      // Closed by the window manager or a close request: the answer that does nothing.
      return buttons == kBoxYesNo ? kAnswerNo : buttons == kBoxOkCancel ? kAnswerCancel : kAnswerOk;
  }
}

int ShowHere(const std::string& text, const std::string& caption, int type) {
  cUserWait wait;
  if (auto handler = g_handler.load()) return handler(text, caption, type);
  if (!g_shown.load()) return 0;
  return ShowGtkBox(text, caption, type);
}

}  // namespace

// The box's default button: its first unless the type names another it has.
int DefaultAnswer(int type) {
  const int buttons = type & 0xF;
  const int answers[2][2] = {{kAnswerYes, kAnswerNo}, {kAnswerOk, kAnswerCancel}};
  const int count = buttons == kBoxYesNo || buttons == kBoxOkCancel ? 2 : 1;
  int chosen = (type & (kDefaultSecond | kDefaultThird)) >> 8;
  if (chosen >= count) chosen = 0;
  return answers[buttons == kBoxYesNo ? 0 : 1][chosen];
}

void WriteBoxToStandardError(const std::string& text, const std::string& caption) {
  std::string line = "[" + caption + "] " + text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

int ShowMessageBox(const std::string& text, const std::string& caption, int typeAndFlags) {
  const int type = typeAndFlags & ~kAlsoToStandardError;
  int answer = 0;
  if (OnBoxThread())
    answer = ShowHere(text, caption, type);
  else if (!RunOnMainThread([&] { answer = ShowHere(text, caption, type); }))
    answer = 0;
  if (answer == 0 || (typeAndFlags & kAlsoToStandardError)) WriteBoxToStandardError(text, caption);
  return answer;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return g_handler.exchange(handler);
}

void SetMessageBoxesShown(bool shown) { g_shown.store(shown); }

void SetMessageBoxWatcher(MessageBoxWatcher watcher) { g_watcher.store(watcher); }

bool OpenBoxButtonRect(int answer, int& x, int& y, int& width, int& height) {
  if (!g_openBox || !gtk_widget_get_mapped(g_openBox)) return false;
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(g_openBox), ResponseFor(answer));
  GdkWindow* window = gtk_widget_get_window(g_openBox);
  int left = 0, top = 0;
  if (!button || !gtk_widget_get_mapped(button) || !window ||
      !gtk_widget_translate_coordinates(button, g_openBox, 0, 0, &left, &top))
    return false;
  int originX = 0, originY = 0;
  OriginOnScreen(g_openBox, originX, originY);
  x = originX + ToScreen(left);
  y = originY + ToScreen(top);
  width = ToScreen(gtk_widget_get_allocated_width(button));
  height = ToScreen(gtk_widget_get_allocated_height(button));
  return true;
}

bool PressKeyInOpenBox(char32_t key) { return g_openBox && SendKeyToWindow(g_openBox, key); }

}  // namespace platform
