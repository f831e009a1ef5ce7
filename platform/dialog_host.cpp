#include "platform/dialog_host.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/display_reach.h"
#include "platform/host_path.h"
#include "platform/input.h"
#include "platform/text_codec.h"
#include "platform/toolkit_keys.h"
#include "platform/toolkit_window.h"
#include "platform/video.h"

namespace platform {
namespace {

std::atomic<void (*)()> g_idleService{nullptr};
int g_toolkit = -1;  // -1 not tried, 0 no display, 1 running

// The chooser that is open, what it was opened with, and the test's watcher and answer.
GtkWidget* g_openChooser = nullptr;
sFileChoice g_openChoice;
ChooserWatcher g_chooserWatcher = nullptr;
bool g_bChooserAnswered = false;
// The response of a chooser answered with a name (AnswerChooser): not one of the toolkit's
// accepting responses, which it holds back until a file is chosen in its own list, and an open
// chooser answered before it has read its folder has none chosen yet.
constexpr gint kNamedAnswer = 1;
std::string g_strChooserAnswer;
bool g_bAnswerPending = false;  // answered, and the chooser not yet back to the user
GtkWidget* g_openQuestion = nullptr;  // the save chooser's question before a file is replaced
std::uint64_t g_nChooserBackAt = 0;  // when the chooser last came back to the user
std::string g_strTypedName;          // the test's name typed into a save chooser
std::uint64_t g_nTypedAt = 0;

// A close request (a signal from outside, the main window's close box) while a chooser or a
// dialog waits for the user: it gives way, and the request stays for the program's own loop.
bool CloseWaiting() { return CloseSignalPending() || WindowCloseWaiting(); }

// The test's name typed into the save chooser's name box and saved, as the user does: the
// chooser itself takes the name from there.
void TypeAndSave() {
  g_nTypedAt = MonotonicMs();
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(g_openChooser), g_strTypedName.c_str());
  gtk_dialog_response(GTK_DIALOG(g_openChooser), GTK_RESPONSE_ACCEPT);
}

gboolean ChooserTick(gpointer) {
  ServeGameWindowWhileModal();
  // A chooser still reading its folder lets a name go unanswered; the user saves again.
  if (g_openChooser && g_bAnswerPending && !g_strTypedName.empty() && !g_openQuestion &&
      MonotonicMs() - g_nTypedAt >= 500)
    TypeAndSave();
  if (g_openChooser && GameWindowTookFocus())
    gtk_window_present(GTK_WINDOW(g_openQuestion ? g_openQuestion : g_openChooser));
  if (g_chooserWatcher && g_openChooser) g_chooserWatcher(g_openChoice.title);
  if (g_openChooser && CloseWaiting()) {
    // A question over the chooser is answered No first (the file stays), then the chooser
    // gives way.
    if (g_openQuestion)
      gtk_dialog_response(GTK_DIALOG(g_openQuestion), GTK_RESPONSE_NO);
    else
      gtk_dialog_response(GTK_DIALOG(g_openChooser), GTK_RESPONSE_CANCEL);
  }
  return G_SOURCE_CONTINUE;
}

gboolean IdleTick(gpointer) {
  if (auto service = g_idleService.load()) service();
  return G_SOURCE_CONTINUE;
}

// Windows key codes of the keys a dialog sees.
int WindowsKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return 0x0D;
    case GDK_KEY_Escape: return 0x1B;
    case GDK_KEY_Tab: return 0x09;
    case GDK_KEY_space: return 0x20;
    case GDK_KEY_Left: return 0x25;
    case GDK_KEY_Up: return 0x26;
    case GDK_KEY_Right: return 0x27;
    case GDK_KEY_Down: return 0x28;
    case GDK_KEY_Delete: return 0x2E;
    case GDK_KEY_BackSpace: return 0x08;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return 0x11;
  }
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 0x70 + static_cast<int>(keyval - GDK_KEY_F1);
  if (keyval < 128 && std::isalnum(static_cast<int>(keyval)))
    return std::toupper(static_cast<int>(keyval));
  return 0;
}

}  // namespace

// A case-insensitive glob for GTK's filters: "*.stg4" -> "*.[sS][tT][gG]4".
std::string CaselessPattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  const std::size_t slash = path.find_last_of('/');
  const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return base.find('.') == std::string::npos ? path + "." + extension : path;
}

struct cHostDialog::sImpl {
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  std::map<int, GtkWidget*> controls;
  std::map<int, GtkWidget*> groups;
  std::map<int, GdkRectangle> placed;  // each control's place and size in the layout
  std::vector<int> frames;             // the group boxes
  GMainLoop* loop = nullptr;
  int code = 0;
  const sDialogEvents* events = nullptr;
  bool composing = false;
  bool filling = false;  // set while the program writes a control: no change notification
  bool closeAsked = false;  // a close request was passed on to the dialog as its close box
};

namespace {

// A close request is passed on as the close box once; a dialog that stays open after that is
// ended as if it had been closed without an answer.
gboolean DialogCloseTick(gpointer p) {
  auto& d = *static_cast<cHostDialog::sImpl*>(p);
  ServeGameWindowWhileModal();
  // The game window took the focus (a window manager that lets it): the dialog comes back.
  if (d.loop && GameWindowTookFocus()) gtk_window_present(GTK_WINDOW(d.window));
  if (!d.loop || !CloseWaiting()) return G_SOURCE_CONTINUE;
  if (!d.closeAsked) {
    d.closeAsked = true;
    if (d.events && d.events->close) d.events->close();
  } else {
    d.code = 0;
    g_main_loop_quit(d.loop);
  }
  return G_SOURCE_CONTINUE;
}

// The realized window is made transient for the game window (WM_TRANSIENT_FOR): the window
// manager then keeps it above the game window, and with the window's modal state sends the
// focus to it where the game window would take it.
void SetOwnerOnRealize(GtkWidget* widget, gpointer) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDisplay* display = window ? gdk_window_get_display(window) : nullptr;
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  std::string server;
  const std::uint64_t owner = VideoWindowX11Id(&server);
  if (owner == 0 || server != gdk_display_get_name(display)) return;
  // Null where the window is gone meanwhile; the toolkit traps the server's error.
  GdkWindow* game = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(owner));
  if (!game) return;
  gdk_window_set_transient_for(window, game);
  // The foreign window is kept as long as the dialog, which refers to it.
  g_object_set_data_full(G_OBJECT(widget), "tw-game-window", game, g_object_unref);
#else
  (void)widget;
#endif
}

}  // namespace

void BelongToGameWindow(GtkWidget* window) {
  if (!window) return;
  g_signal_connect_after(window, "realize", G_CALLBACK(SetOwnerOnRealize), nullptr);
  if (gtk_widget_get_realized(window)) SetOwnerOnRealize(window, nullptr);
}

namespace {

// How a window is held to its work area: the largest size it was allowed, and the size and frame
// its place was last checked with.
struct sFitted {
  int maxWidth = -1, maxHeight = -1;
  int width = -1, height = -1, frameWidth = -1, frameHeight = -1;
};

sFitted& FittedOf(GtkWidget* widget) {
  auto* fitted = static_cast<sFitted*>(g_object_get_data(G_OBJECT(widget), "tw-fitted"));
  if (!fitted) {
    fitted = new sFitted;
    g_object_set_data_full(G_OBJECT(widget), "tw-fitted", fitted,
                           [](gpointer p) { delete static_cast<sFitted*>(p); });
  }
  return *fitted;
}

// The work area of the window's monitor; false where it has none.
bool WorkAreaOf(GdkWindow* window, GdkRectangle& area) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_window(display, window) : nullptr;
  if (!monitor) return false;
  gdk_monitor_get_workarea(monitor, &area);
  return area.width > 0 && area.height > 0;
}

// The window may grow no larger than the area, less the frame the window manager draws round
// it: the toolkit holds every size it asks for to that (the remembered sizes it applies, and
// those of a layout made anew for another font or resolution), as the window manager holds the
// user's.
void LimitSize(GtkWidget* widget, const GdkRectangle& area, int borderW, int borderH) {
  // A window that cannot be resized keeps the hints the toolkit gives it (its largest size is
  // its smallest): a largest size of the area's would let the window manager maximise it.
  if (!gtk_window_get_resizable(GTK_WINDOW(widget))) return;
  sFitted& fitted = FittedOf(widget);
  const int maxW = std::max(1, area.width - borderW), maxH = std::max(1, area.height - borderH);
  if (fitted.maxWidth == maxW && fitted.maxHeight == maxH) return;
  fitted.maxWidth = maxW;
  fitted.maxHeight = maxH;
  GdkGeometry geometry{};
  geometry.max_width = maxW;
  geometry.max_height = maxH;
  gtk_window_set_geometry_hints(GTK_WINDOW(widget), nullptr, &geometry, GDK_HINT_MAX_SIZE);
}

// Until the window shows on a monitor, no larger than the work area of the one under the
// pointer, where it most likely opens: the toolkit makes it no larger from the start.
void LimitToPointersMonitor(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  if (area.width > 0 && area.height > 0) LimitSize(widget, area, 0, 0);
}

// Holds the window, frame included, inside the work area of its monitor, as it now is: its
// largest size follows the area and the frame, and whenever its size or frame changes, whoever
// changed it, the frame is moved inside. A window the user moves keeps its place.
void FitToWorkArea(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkRectangle area;
  if (!window || !gtk_widget_get_mapped(widget) || !WorkAreaOf(window, area)) return;
  GdkRectangle frame;
  gdk_window_get_frame_extents(window, &frame);
  const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
  const int borderW = std::max(0, frame.width - width), borderH = std::max(0, frame.height - height);
  LimitSize(widget, area, borderW, borderH);
  sFitted& fitted = FittedOf(widget);
  if (fitted.width == width && fitted.height == height && fitted.frameWidth == frame.width &&
      fitted.frameHeight == frame.height)
    return;
  fitted.width = width;
  fitted.height = height;
  fitted.frameWidth = frame.width;
  fitted.frameHeight = frame.height;
  // A frame still larger than the area (a window that cannot be made as small) shows its top
  // left corner, where the title bar and the window's first controls lie.
  const int x = std::clamp(frame.x, area.x, std::max(area.x, area.x + area.width - frame.width));
  const int y = std::clamp(frame.y, area.y, std::max(area.y, area.y + area.height - frame.height));
  // The frame's corner is the window's reference point (north-west gravity).
  if (x != frame.x || y != frame.y) gtk_window_move(GTK_WINDOW(widget), x, y);
}

gboolean FitOnConfigure(GtkWidget* widget, GdkEvent*, gpointer) {
  FitToWorkArea(widget);
  return FALSE;
}

void FitOnMap(GtkWidget* widget, gpointer) { FitToWorkArea(widget); }

// The window is placed anew (by the program): its place is checked at its next change.
void ForgetFit(GtkWidget* widget) {
  sFitted& fitted = FittedOf(widget);
  fitted.width = fitted.height = fitted.frameWidth = fitted.frameHeight = -1;
}

}  // namespace

void WrapAnywhere(GtkWidget* label) {
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // At spaces where there are, otherwise between any two characters, with no hyphen added: a
  // file name shows as it is.
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
}

void WrapMessageText(GtkWidget* box) {
  GList* children = gtk_container_get_children(
      GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))));
  for (GList* c = children; c; c = c->next)
    if (GTK_IS_LABEL(c->data)) WrapAnywhere(GTK_WIDGET(c->data));
  g_list_free(children);
}

void HoldInWorkArea(GtkWidget* window) {
  if (!window) return;
  gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_NORTH_WEST);
  LimitToPointersMonitor(window);
  g_signal_connect_after(window, "map", G_CALLBACK(FitOnMap), nullptr);
  // Before the toolkit's own handling, which ends the signal.
  g_signal_connect(window, "configure-event", G_CALLBACK(FitOnConfigure), nullptr);
}

bool StartDialogToolkit() {
  if (g_toolkit >= 0) return g_toolkit == 1;
  // The program formats numbers itself; the toolkit must not switch the C locale.
  gtk_disable_setlocale();
  // As for the window: no Wayland connection is tried where none can be made (its library
  // would complain on standard error).
  const char* backend = std::getenv("GDK_BACKEND");
  if (!(backend && *backend) && !WaylandReachable()) gdk_set_allowed_backends("x11");
  g_toolkit = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  // The toolkit put its own X error handler in place of the game window's.
  if (g_toolkit == 1) TakeWindowErrors();
  return g_toolkit == 1;
}

bool DialogToolkitStarted() { return g_toolkit == 1; }

void SetDialogIdleService(void (*service)()) { g_idleService.store(service); }

namespace {

// The dialogs' layouts are made for a 9-point font: their texts take the desktop's font at that
// size (a point counts as many pixels as the desktop's resolution makes it).
void UseLayoutFont(GtkWidget* window) {
  static GtkCssProvider* s_pProvider = [] {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, "#tw-dialog, #tw-dialog * { font-size: 9pt; }", -1,
                                    nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
  }();
  (void)s_pProvider;
  gtk_widget_set_name(window, "tw-dialog");
}

}  // namespace

cHostDialog::cHostDialog(const std::string& title, int width, int height)
    : m_pImpl(std::make_unique<sImpl>()) {
  if (!StartDialogToolkit()) return;
  sImpl& d = *m_pImpl;
  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(d.window);
  UseLayoutFont(d.window);
  gtk_window_set_title(GTK_WINDOW(d.window), WindowName(title).c_str());
  gtk_window_set_modal(GTK_WINDOW(d.window), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(d.window), width, height);
  BelongToGameWindow(d.window);
  HoldInWorkArea(d.window);
  d.fixed = gtk_fixed_new();
  gtk_widget_set_size_request(d.fixed, width, height);
  gtk_container_add(GTK_CONTAINER(d.window), d.fixed);
  g_signal_connect(d.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) {
                     auto* impl = static_cast<sImpl*>(p);
                     if (impl->events && impl->events->close) impl->events->close();
                     return TRUE;
                   }),
                   &d);
  g_signal_connect(d.window, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer p) -> gboolean {
                     auto* impl = static_cast<sImpl*>(p);
                     const int key = WindowsKey(e->keyval);
                     if (impl->events && impl->events->key && key)
                       impl->events->key(key, false, impl->composing);
                     // Esc does nothing in a dialog; everything else goes on to the toolkit.
                     return key == 0x1B ? TRUE : FALSE;
                   }),
                   &d);
  g_signal_connect(d.window, "key-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer p) -> gboolean {
                     auto* impl = static_cast<sImpl*>(p);
                     const int key = WindowsKey(e->keyval);
                     if (impl->events && impl->events->key && key)
                       impl->events->key(key, true, impl->composing);
                     return FALSE;
                   }),
                   &d);
}

cHostDialog::~cHostDialog() {
  if (m_pImpl->window) {
    gtk_widget_destroy(m_pImpl->window);
    g_object_unref(m_pImpl->window);
  }
}

namespace {
void Place(cHostDialog::sImpl& d, int id, GtkWidget* widget, int x, int y, int w, int h) {
  gtk_widget_set_size_request(widget, w, h);
  gtk_fixed_put(GTK_FIXED(d.fixed), widget, x, y);
  d.controls[id] = widget;
  d.placed[id] = GdkRectangle{x, y, w, h};
}

// Each text keeps to its place's width, wrapped onto as many lines as it needs; a group box
// whose controls then need more height than the layout gave them grows downward to hold them,
// keeping below them the margin the layout kept.
void FitTextsToTheirPlaces(cHostDialog::sImpl& d) {
  gtk_widget_show_all(d.fixed);  // hidden controls need no room
  for (const auto& [id, r] : d.placed) {
    GtkWidget* widget = d.controls[id];
    if (!GTK_IS_LABEL(widget)) continue;
    // The width a label asks for is counted in characters of the font's average width.
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics* metrics = pango_context_get_metrics(
        context, pango_context_get_font_description(context), pango_context_get_language(context));
    const int charWidth = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                                   pango_font_metrics_get_approximate_digit_width(metrics));
    pango_font_metrics_unref(metrics);
    const int chars = charWidth > 0 ? r.width * PANGO_SCALE / charWidth : 1;
    gtk_label_set_max_width_chars(GTK_LABEL(widget), std::max(1, chars));
  }
  for (int frameId : d.frames) {
    const GdkRectangle frame = d.placed[frameId];
    int laidBottom = frame.y, neededBottom = frame.y;
    for (const auto& [id, r] : d.placed) {
      if (id == frameId || r.x < frame.x || r.y < frame.y || r.x + r.width > frame.x + frame.width ||
          r.y + r.height > frame.y + frame.height)
        continue;
      int minimum = 0, natural = 0;
      gtk_widget_get_preferred_height_for_width(d.controls[id], r.width, &minimum, &natural);
      laidBottom = std::max(laidBottom, r.y + r.height);
      neededBottom = std::max(neededBottom, r.y + std::max(r.height, minimum));
    }
    const int margin = frame.y + frame.height - laidBottom;
    const int height = std::max(frame.height, neededBottom + margin - frame.y);
    gtk_widget_set_size_request(d.controls[frameId], frame.width, height);
  }
}

struct sSignal {
  cHostDialog::sImpl* impl;
  int id;
};

void Notify(cHostDialog::sImpl* d, int id, std::uint32_t notification) {
  if (!d->filling && d->events && d->events->command) d->events->command(id, notification);
}

sSignal* NewSignal(cHostDialog::sImpl* d, int id, GtkWidget* widget) {
  auto* s = new sSignal{d, id};
  g_object_set_data_full(G_OBJECT(widget), "tw-signal", s,
                         +[](gpointer p) { delete static_cast<sSignal*>(p); });
  return s;
}
}  // namespace

void cHostDialog::AddLabel(int id, const std::string& text, int x, int y, int w, int h) {
  if (!m_pImpl->fixed) return;
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  // Within the layout's width: a longer text goes on to further lines (the label asks for no
  // more width than the layout gives it).
  WrapAnywhere(label);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
  Place(*m_pImpl, id, label, x, y, w, h);
}

void cHostDialog::AddEdit(int id, int x, int y, int w, int h) {
  if (!m_pImpl->fixed) return;
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);  // the layout's width, not the toolkit's
  sSignal* s = NewSignal(m_pImpl.get(), id, entry);
  g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable*, gpointer p) {
                     auto* sig = static_cast<sSignal*>(p);
                     Notify(sig->impl, sig->id, 0x0400);
                   }),
                   s);
  g_signal_connect(entry, "preedit-changed", G_CALLBACK(+[](GtkEntry*, gchar* text, gpointer p) {
                     static_cast<sSignal*>(p)->impl->composing = text && *text;
                   }),
                   s);
  // Enter in the edit acts on the dialog (the key handler sees it), not on the entry.
  Place(*m_pImpl, id, entry, x, y, w, h);
}

void cHostDialog::FitEditToCharacters(int id, int chars) {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_ENTRY(it->second) || chars <= 0) return;
  GtkWidget* entry = it->second;
  // The widest of the characters a name may hold, as this entry's font draws them: full-width
  // letters, kana and kanji, and the widest single-byte letters.
  int textWidth = 0;
  for (const char* sample : {"\uFF37", "\uFF2D", "\u3042", "\u9B31", "W", "M", "@"}) {
    std::string run;
    for (int i = 0; i < chars; ++i) run += sample;
    PangoLayout* layout = gtk_widget_create_pango_layout(entry, run.c_str());
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    textWidth = std::max(textWidth, w);
  }
  // The frame and padding the theme puts round the text, and room for the cursor.
  GtkStyleContext* style = gtk_widget_get_style_context(entry);
  const GtkStateFlags state = gtk_style_context_get_state(style);
  GtkBorder padding{}, border{}, margin{};
  gtk_style_context_get_padding(style, state, &padding);
  gtk_style_context_get_border(style, state, &border);
  gtk_style_context_get_margin(style, state, &margin);
  const int needed = textWidth + padding.left + padding.right + border.left + border.right +
                     margin.left + margin.right + 2;
  int w = 0, h = 0;
  gtk_widget_get_size_request(entry, &w, &h);
  if (needed > w) gtk_widget_set_size_request(entry, needed, h);
}

void cHostDialog::AddButton(int id, const std::string& text, int x, int y, int w, int h) {
  if (!m_pImpl->fixed) return;
  GtkWidget* button = gtk_button_new_with_label(text.c_str());
  sSignal* s = NewSignal(m_pImpl.get(), id, button);
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* sig = static_cast<sSignal*>(p);
                     Notify(sig->impl, sig->id, 0);
                   }),
                   s);
  Place(*m_pImpl, id, button, x, y, w, h);
}

void cHostDialog::AddCheckBox(int id, const std::string& text, int x, int y, int w, int h) {
  if (!m_pImpl->fixed) return;
  GtkWidget* box = gtk_check_button_new_with_label(text.c_str());
  sSignal* s = NewSignal(m_pImpl.get(), id, box);
  g_signal_connect(box, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer p) {
                     auto* sig = static_cast<sSignal*>(p);
                     Notify(sig->impl, sig->id, 0);
                   }),
                   s);
  Place(*m_pImpl, id, box, x, y, w, h);
}

void cHostDialog::AddGroupBox(int id, const std::string& text, int x, int y, int w, int h) {
  if (!m_pImpl->fixed) return;
  Place(*m_pImpl, id, gtk_frame_new(text.c_str()), x, y, w, h);
  m_pImpl->frames.push_back(id);
}

void cHostDialog::SetDefaultButton(int id) {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_BUTTON(it->second)) return;
  gtk_widget_set_can_default(it->second, TRUE);
  gtk_window_set_default(GTK_WINDOW(m_pImpl->window), it->second);
  for (auto& [other, widget] : m_pImpl->controls)
    if (GTK_IS_ENTRY(widget)) gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
}

void cHostDialog::SetTitle(const std::string& title) {
  if (m_pImpl->window) gtk_window_set_title(GTK_WINDOW(m_pImpl->window), WindowName(title).c_str());
}

void cHostDialog::RemoveCaption() {
  if (m_pImpl->window) gtk_window_set_decorated(GTK_WINDOW(m_pImpl->window), FALSE);
}

void cHostDialog::RemoveCloseBox() {
  if (m_pImpl->window) gtk_window_set_deletable(GTK_WINDOW(m_pImpl->window), FALSE);
}

std::string cHostDialog::WindowTitle() const {
  const char* title = m_pImpl->window ? gtk_window_get_title(GTK_WINDOW(m_pImpl->window)) : nullptr;
  return title ? title : "";
}

bool cHostDialog::HasCaption() const {
  return m_pImpl->window && gtk_window_get_decorated(GTK_WINDOW(m_pImpl->window));
}

bool cHostDialog::HasCloseBox() const {
  return HasCaption() && gtk_window_get_deletable(GTK_WINDOW(m_pImpl->window));
}

void cHostDialog::SetClientSize(int width, int height) {
  if (m_pImpl->fixed) gtk_widget_set_size_request(m_pImpl->fixed, width, height);
}

void cHostDialog::Focus(int id) {
  auto it = m_pImpl->controls.find(id);
  if (it != m_pImpl->controls.end()) gtk_widget_grab_focus(it->second);
}

bool cHostDialog::HasFocus(int id) const {
  auto it = m_pImpl->controls.find(id);
  return it != m_pImpl->controls.end() && gtk_widget_has_focus(it->second);
}

void cHostDialog::PressKey(char32_t key) { SendKeyToWindow(m_pImpl->window, key); }

bool SendKeyToWindow(GtkWidget* widget, char32_t key) {
  if (!widget) return false;
  guint keyval = 0;
  switch (key) {
    case 0x0D: keyval = GDK_KEY_Return; break;
    case 0x1B: keyval = GDK_KEY_Escape; break;
    case 0x09: keyval = GDK_KEY_Tab; break;
    default: keyval = gdk_unicode_to_keyval(static_cast<guint32>(key)); break;
  }
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return false;
  GdkDisplay* display = gdk_window_get_display(window);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &count) &&
        count > 0)
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    if (seat) gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  return true;
}

void cHostDialog::Type(int id, const std::u32string& text) {
  Focus(id);
  for (char32_t c : text) PressKey(c);
}

void cHostDialog::Click(int id) {
  auto it = m_pImpl->controls.find(id);
  if (it != m_pImpl->controls.end() && GTK_IS_BUTTON(it->second))
    gtk_button_clicked(GTK_BUTTON(it->second));
}

void cHostDialog::CloseBox() {
  if (m_pImpl->window) gtk_window_close(GTK_WINDOW(m_pImpl->window));
}

void cHostDialog::AddRadioButton(int id, int group, const std::string& text, int x, int y, int w,
                                 int h) {
  if (!m_pImpl->fixed) return;
  auto it = m_pImpl->groups.find(group);
  GtkWidget* button =
      it == m_pImpl->groups.end()
          ? gtk_radio_button_new_with_label(nullptr, text.c_str())
          : gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(it->second), text.c_str());
  if (it == m_pImpl->groups.end()) m_pImpl->groups[group] = button;
  sSignal* s = NewSignal(m_pImpl.get(), id, button);
  g_signal_connect(button, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer p) {
                     auto* sig = static_cast<sSignal*>(p);
                     Notify(sig->impl, sig->id, 0);
                   }),
                   s);
  Place(*m_pImpl, id, button, x, y, w, h);
}

bool cHostDialog::HasControl(int id) const { return m_pImpl->controls.count(id) != 0; }

std::string cHostDialog::Text(int id) const {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end()) return {};
  GtkWidget* w = it->second;
  if (GTK_IS_ENTRY(w)) return gtk_entry_get_text(GTK_ENTRY(w));
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  if (GTK_IS_FRAME(w)) {
    const char* label = gtk_frame_get_label(GTK_FRAME(w));
    return label ? label : "";
  }
  if (GTK_IS_BUTTON(w)) {
    const char* label = gtk_button_get_label(GTK_BUTTON(w));
    return label ? label : "";
  }
  return {};
}

void cHostDialog::SetText(int id, const std::string& text) {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end()) return;
  GtkWidget* w = it->second;
  m_pImpl->filling = true;
  if (GTK_IS_ENTRY(w))
    gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
  else if (GTK_IS_LABEL(w))
    gtk_label_set_text(GTK_LABEL(w), text.c_str());
  else if (GTK_IS_FRAME(w))
    gtk_frame_set_label(GTK_FRAME(w), text.c_str());
  else if (GTK_IS_BUTTON(w))
    gtk_button_set_label(GTK_BUTTON(w), text.c_str());
  m_pImpl->filling = false;
}

int cHostDialog::Check(int id) const {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_TOGGLE_BUTTON(it->second)) return 0;
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(it->second)) ? 1 : 0;
}

void cHostDialog::SetCheck(int id, int checked) {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_TOGGLE_BUTTON(it->second)) return;
  m_pImpl->filling = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(it->second), checked ? TRUE : FALSE);
  m_pImpl->filling = false;
}

void cHostDialog::Selection(int id, int& start, int& end) const {
  start = end = 0;
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_EDITABLE(it->second)) return;
  gint s = 0, e = 0;
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(it->second), &s, &e))
    s = e = gtk_editable_get_position(GTK_EDITABLE(it->second));
  start = s;
  end = e;
}

void cHostDialog::SetSelection(int id, int start, int end) {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_EDITABLE(it->second)) return;
  gtk_editable_select_region(GTK_EDITABLE(it->second), start, end);
}

void cHostDialog::Enable(int id, bool enabled) {
  auto it = m_pImpl->controls.find(id);
  if (it != m_pImpl->controls.end()) gtk_widget_set_sensitive(it->second, enabled);
}

bool cHostDialog::ControlRect(int id, int& x, int& y, int& w, int& h) const {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !WindowRect(x, y, w, h)) return false;
  // On the screen once shown: the dialog's own area lies inside the frame the window manager
  // drew; before, the place asked for stands for it.
  const int scale = DialogScale();
  if (GdkWindow* window = gtk_widget_get_window(m_pImpl->window);
      window && gtk_widget_get_mapped(m_pImpl->window)) {
    gdk_window_get_origin(window, &x, &y);
    x *= scale;
    y *= scale;
  }
  GtkAllocation a;
  gtk_widget_get_allocation(it->second, &a);
  x += a.x * scale;
  y += a.y * scale;
  w = a.width * scale;
  h = a.height * scale;
  return true;
}

bool cHostDialog::ShowsWholeText(int id) const {
  auto it = m_pImpl->controls.find(id);
  if (it == m_pImpl->controls.end() || !GTK_IS_ENTRY(it->second)) return false;
  GtkEntry* entry = GTK_ENTRY(it->second);
  GdkRectangle area{};
  gtk_entry_get_text_area(entry, &area);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(gtk_entry_get_layout(entry), &w, &h);
  gint offset = -1;
  g_object_get(entry, "scroll-offset", &offset, nullptr);
  return offset == 0 && w < area.width;
}

int cHostDialog::RunModal(const sDialogEvents& events) {
  sImpl& d = *m_pImpl;
  if (!d.window) return 0;
  d.events = &events;
  d.code = 0;
  d.loop = g_main_loop_new(nullptr, FALSE);
  d.closeAsked = false;
  const guint timer = g_timeout_add(1, IdleTick, nullptr);
  const guint closeWatch = g_timeout_add(5, DialogCloseTick, &d);
  FitTextsToTheirPlaces(d);
  gtk_widget_show_all(d.window);
  m_bRunning = true;
  {
    cUserWait wait;
    cModalWindow modal;
    g_main_loop_run(d.loop);
  }
  m_bRunning = false;
  g_source_remove(closeWatch);
  g_source_remove(timer);
  gtk_widget_hide(d.window);
  g_main_loop_unref(d.loop);
  d.loop = nullptr;
  d.events = nullptr;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return d.code;
}

void cHostDialog::End(int code) {
  m_pImpl->code = code;
  if (m_pImpl->loop) g_main_loop_quit(m_pImpl->loop);
}

// The toolkit counts places and sizes in pixels of its own scale; the screen's pixels are that
// many times smaller.
bool cHostDialog::WindowRect(int& x, int& y, int& w, int& h) const {
  if (!m_pImpl->window) return false;
  const int scale = DialogScale();
  gtk_window_get_position(GTK_WINDOW(m_pImpl->window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(m_pImpl->window), &w, &h);
  x *= scale;
  y *= scale;
  w *= scale;
  h *= scale;
  return true;
}

void cHostDialog::Move(int x, int y) {
  if (!m_pImpl->window) return;
  ForgetFit(m_pImpl->window);
  const int scale = DialogScale();
  // Toward the top left where the screen's pixel lies between two of the toolkit's.
  auto scaled = [scale](int v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
  gtk_window_move(GTK_WINDOW(m_pImpl->window), scaled(x), scaled(y));
}

namespace {

// The paths the chooser was answered with: a save's name completed by the default extension.
std::vector<std::string> ChosenPaths(GtkFileChooser* chooser, const sFileChoice& choice) {
  std::vector<std::string> out;
  if (g_bChooserAnswered) {
    std::string path = g_strChooserAnswer;
    if (path.find('/') != 0) {
      const bool slash = !choice.folder.empty() && choice.folder.back() == '/';
      path = choice.folder + (slash ? "" : "/") + path;
    }
    out.push_back(choice.save ? WithDefaultExtension(path, choice.defaultExtension) : path);
    return out;
  }
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* n = names; n; n = n->next) {
    std::string path = static_cast<char*>(n->data);
    g_free(n->data);
    out.push_back(choice.save ? WithDefaultExtension(path, choice.defaultExtension) : path);
  }
  g_slist_free(names);
  return out;
}

// Runs a message over the chooser, its text naming the file at path; No (or closed) by default.
gint AskOverChooser(GtkWidget* chooser, GtkMessageType type, GtkButtonsType buttons,
                    const char* format, const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  gchar* name = g_filename_display_name(base);
  GtkWidget* question = gtk_message_dialog_new(
      GTK_WINDOW(chooser), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type, buttons, format, name);
  g_free(name);
  g_free(base);
  gtk_window_set_title(GTK_WINDOW(question), gtk_window_get_title(GTK_WINDOW(chooser)));
  gtk_dialog_set_default_response(GTK_DIALOG(question),
                                  buttons == GTK_BUTTONS_YES_NO ? GTK_RESPONSE_NO : GTK_RESPONSE_OK);
  WrapMessageText(question);
  HoldInWorkArea(question);
  g_openQuestion = question;
  const gint answer = gtk_dialog_run(GTK_DIALOG(question));
  g_openQuestion = nullptr;
  gtk_widget_destroy(question);
  return answer;
}

// Asks over the chooser whether the existing file at path is to be replaced; No by default.
bool AskReplace(GtkWidget* chooser, const std::string& path) {
  return AskOverChooser(chooser, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                        "A file named \"%s\" already exists. Do you want to replace it?",
                        path) == GTK_RESPONSE_YES;
}

// Tells over the chooser why the game cannot save under the path (saved: the verdict on it):
// a character of its name or of the folder chosen for it, or a name too long.
void RefuseName(GtkWidget* chooser, const std::string& path, const sSavedName& saved) {
  if (saved.verdict == eSavedName::TooLong) {
    AskOverChooser(chooser, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                   "The name \"%s\" is too long for the file system of this folder, with the "
                   "temporary file a save makes beside it. Please type a shorter name.",
                   path);
    return;
  }
  AskOverChooser(chooser, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                 saved.unheld.size() < path.size()
                     ? "The folder \"%s\" has a character that cannot be used in the game's "
                       "file names. Please choose another folder."
                     : "The name \"%s\" has a character that cannot be used in the game's file "
                       "names. Please type another name.",
                 saved.unheld);
}

// The chooser's list of places asks for a fixed height, which makes the chooser taller than a
// small screen at a large scale: it asks for none, and scrolls where it has too little.
void LetPlacesScroll(GtkWidget* widget) {
  if (GTK_IS_PLACES_SIDEBAR(widget)) {
    int w = -1, h = -1;
    gtk_widget_get_size_request(widget, &w, &h);
    gtk_widget_set_size_request(widget, w, -1);
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) LetPlacesScroll(GTK_WIDGET(c->data));
  g_list_free(children);
}

}  // namespace

std::vector<std::string> ChooseFiles(const sFileChoice& choice) {
  std::vector<std::string> out;
  if (!StartDialogToolkit()) return out;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      WindowName(choice.title).c_str(), nullptr,
      choice.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, choice.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  BelongToGameWindow(dialog);
  if (!choice.folder.empty()) gtk_file_chooser_set_current_folder(chooser, choice.folder.c_str());
  gtk_file_chooser_set_select_multiple(chooser, choice.multiple && !choice.save);
  // The toolkit would ask about the name as typed, before the default extension is added: the
  // question is asked here instead, about the file that will be written.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  for (const sFileFilter& f : choice.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(filter, CaselessPattern(p).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (choice.save && !choice.proposal.empty())
    gtk_file_chooser_set_current_name(chooser, choice.proposal.c_str());
  // The toolkit sizes a chooser by its font and remembered settings, which can be larger
  // than a small screen (its buttons then lie off it).
  LetPlacesScroll(dialog);
  HoldInWorkArea(dialog);
  const guint timer = g_timeout_add(1, IdleTick, nullptr);
  g_openChooser = dialog;
  g_openChoice = choice;
  const guint watch = g_timeout_add(1, ChooserTick, nullptr);
  {
    cUserWait wait;
    cModalWindow modal;
    for (;;) {
      g_bChooserAnswered = false;
      g_bAnswerPending = false;
      g_strTypedName.clear();
      g_nChooserBackAt = MonotonicMs();
      const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
      if (response != GTK_RESPONSE_ACCEPT && response != kNamedAnswer) break;
      out = ChosenPaths(chooser, choice);
      if (!choice.save) {
        // A file the game cannot name is refused, the chooser left to the user again.
        sSavedName verdict;
        const auto unheld = std::find_if(out.begin(), out.end(), [&](const std::string& path) {
          verdict = CheckOpenedName(path);
          return verdict.verdict != eSavedName::Held;
        });
        if (unheld == out.end()) break;
        RefuseName(dialog, *unheld, verdict);
        out.clear();
        continue;
      }
      if (out.empty()) break;
      // The file the game will really write is asked about, not the name as typed: the name as
      // the game holds it, resolved as the game's writes resolve it. A name the game cannot
      // hold is refused; "No" keeps the file. Either leaves the chooser to the user again, the
      // name still typed.
      const sSavedName saved = CheckSavedName(out[0]);
      if (saved.verdict != eSavedName::Held) {
        RefuseName(dialog, out[0], saved);
      } else if (!g_file_test(saved.hostFile.c_str(), G_FILE_TEST_EXISTS) ||
                 AskReplace(dialog, saved.hostFile)) {
        out[0] = saved.hostFile;
        break;
      }
      out.clear();
    }
  }
  g_source_remove(watch);
  g_openChooser = nullptr;
  g_source_remove(timer);
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return out;
}

void SetChooserWatcher(ChooserWatcher watcher) { g_chooserWatcher = watcher; }

bool AnswerChooser(const std::string& name) {
  if (!g_openChooser || (g_bAnswerPending && !name.empty())) return false;
  g_bAnswerPending = true;
  if (g_openChoice.save && !name.empty()) {
    g_strTypedName = name;
    TypeAndSave();
    return true;
  }
  g_strTypedName.clear();
  g_bChooserAnswered = !name.empty();
  g_strChooserAnswer = name;
  gtk_dialog_response(GTK_DIALOG(g_openChooser),
                      name.empty() ? GTK_RESPONSE_CANCEL : kNamedAnswer);
  return true;
}

bool ChooserAwaitsAnswer() {
  // As a user sees it: shown, and settled (the toolkit reads the folder after showing it, and
  // takes no name before it knows the folder).
  return g_openChooser && !g_bAnswerPending && gtk_widget_get_mapped(g_openChooser) &&
         MonotonicMs() - g_nChooserBackAt >= 200;
}

bool ChooserQuestion(std::string& text) {
  if (!g_openQuestion || !gtk_widget_get_mapped(g_openQuestion)) return false;
  gchar* shown = nullptr;
  g_object_get(g_openQuestion, "text", &shown, nullptr);
  text = shown ? shown : "";
  g_free(shown);
  return true;
}

bool AnswerChooserQuestion(bool replace) {
  if (!g_openQuestion) return false;
  gtk_dialog_response(GTK_DIALOG(g_openQuestion), replace ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
  return true;
}

bool ChooserWindowSize(int& width, int& height) {
  if (!g_openChooser || !gtk_widget_get_mapped(g_openChooser)) return false;
  gtk_window_get_size(GTK_WINDOW(g_openChooser), &width, &height);
  return true;
}

bool StoreChooserSize(int width, int height) {
  if (!StartDialogToolkit()) return false;
  const char* id = "org.gtk.Settings.FileChooser";
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
  if (!schema) return false;
  g_settings_schema_unref(schema);
  GSettings* settings = g_settings_new(id);
  const bool stored = g_settings_set(settings, "window-size", "(ii)", width, height);
  g_settings_sync();
  g_object_unref(settings);
  return stored;
}

bool ResizeOpenChooser(int width, int height) {
  if (!g_openChooser) return false;
  gtk_window_resize(GTK_WINDOW(g_openChooser), width, height);
  return true;
}

bool MonitorWorkArea(int& x, int& y, int& width, int& height) {
  if (!StartDialogToolkit()) return false;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  x = area.x;
  y = area.y;
  width = area.width;
  height = area.height;
  return width > 0 && height > 0;
}

std::string ChooserFolder() { return g_openChooser ? g_openChoice.folder : std::string(); }
std::string ChooserName() { return g_openChooser ? g_openChoice.proposal : std::string(); }

std::string ChooserTypedName() {
  if (!g_openChooser || !g_openChoice.save) return std::string();
  gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(g_openChooser));
  std::string typed = name ? name : "";
  g_free(name);
  return typed;
}

int DialogScale() {
  if (!DialogToolkitStarted()) return 1;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

bool MovePointer(int x, int y) {
  if (!StartDialogToolkit()) return false;
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  // In the screen's pixels: the toolkit's own move counts its scaled ones, and cannot reach a
  // pixel between two of them.
  Display* x11 = GDK_DISPLAY_XDISPLAY(display);
  XWarpPointer(x11, None, DefaultRootWindow(x11), 0, 0, 0, 0, x, y);
  gdk_display_flush(display);
  return true;
#else
  (void)display;
  (void)x;
  (void)y;
  return false;
#endif
}

}  // namespace platform
