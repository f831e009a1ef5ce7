#include "platform/dialog_host.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/dialog_fit.h"
#include "platform/display_reach.h"
#include "platform/font_resolution.h"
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

// Windows key codes of the keys a dialog sees.
int WindowsKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return 0x0D;
    case GDK_KEY_Escape:
      return 0x1B;
    case GDK_KEY_Tab:
      return 0x09;
    case GDK_KEY_space:
      return 0x20;
    case GDK_KEY_Left:
      return 0x25;
    case GDK_KEY_Up:
      return 0x26;
    case GDK_KEY_Right:
      return 0x27;
    case GDK_KEY_Down:
      return 0x28;
    case GDK_KEY_Delete:
      return 0x2E;
    case GDK_KEY_BackSpace:
      return 0x08;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return 0x11;
  }
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
    return 0x70 + static_cast<int>(keyval - GDK_KEY_F1);
  if (keyval < 128 && std::isalnum(static_cast<int>(keyval)))
    return std::toupper(static_cast<int>(keyval));
  return 0;
}

}  // namespace

gboolean IdleTick(gpointer) {
  if (auto service = g_idleService.load()) service();
  return G_SOURCE_CONTINUE;
}

bool CloseWaiting() { return CloseSignalPending() || WindowCloseWaiting(); }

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
  bool filling = false;     // set while the program writes a control: no change notification
  bool closeAsked = false;  // a close request was passed on to the dialog as its close box
};

namespace {

// A close request is passed on as the close box once; a dialog that stays open after that is
// ended as if it had been closed without an answer.
gboolean DialogCloseTick(gpointer p) {
  auto& d = *static_cast<cHostDialog::sImpl*>(p);
  ServeGameWindowWhileModal();
  if (d.loop) HoldKeyboard(d.window);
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
  const std::uint64_t owner = window ? GameWindowBeside(widget) : 0;
  if (owner == 0) return;
  // Null where the window is gone meanwhile; the toolkit traps the server's error.
  GdkWindow* game = gdk_x11_window_foreign_new_for_display(gdk_window_get_display(window),
                                                           static_cast<Window>(owner));
  if (!game) return;
  gdk_window_set_transient_for(window, game);
  // The foreign window is kept as long as the dialog, which refers to it.
  g_object_set_data_full(G_OBJECT(widget), "tw-game-window", game, g_object_unref);
#else
  (void)widget;
#endif
}

}  // namespace

std::uint64_t GameWindowBeside(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = widget ? gtk_widget_get_display(widget) : nullptr;
  if (!display || !GDK_IS_X11_DISPLAY(display)) return 0;
  std::string server;
  const std::uint64_t game = VideoWindowX11Id(&server);
  return game != 0 && server == gdk_display_get_name(display) ? game : 0;
#else
  (void)widget;
  return 0;
#endif
}

namespace {
// Asked of the window manager through the window's hints (_MOTIF_WM_HINTS): some honour the
// functions, others only the buttons drawn; the toolkit asks again where its frame changes.
void OfferMoveAndCloseOnRealize(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  if (gtk_window_get_decorated(GTK_WINDOW(widget)))
    gdk_window_set_decorations(
        window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
  const bool closes = gtk_window_get_deletable(GTK_WINDOW(widget));
  gdk_window_set_functions(
      window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | (closes ? GDK_FUNC_CLOSE : 0)));
}
}  // namespace

void OfferOnlyMoveAndClose(GtkWidget* window) {
  if (!window) return;
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  if (!g_object_get_data(G_OBJECT(window), "tw-move-and-close")) {
    g_object_set_data(G_OBJECT(window), "tw-move-and-close", window);
    g_signal_connect_after(window, "realize", G_CALLBACK(OfferMoveAndCloseOnRealize), nullptr);
  }
  OfferMoveAndCloseOnRealize(window, nullptr);
}

void BelongToGameWindow(GtkWidget* window) {
  if (!window) return;
  g_signal_connect_after(window, "realize", G_CALLBACK(SetOwnerOnRealize), nullptr);
  if (gtk_widget_get_realized(window)) SetOwnerOnRealize(window, nullptr);
  TakeKeyboardWhileShown(window);
}

void UseTheWindowManagersTitleBar(GtkWidget* dialog) {
  if (dialog) gtk_window_set_titlebar(GTK_WINDOW(dialog), nullptr);
}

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

bool StartDialogToolkit() {
  if (g_toolkit >= 0) return g_toolkit == 1;
  // The program formats numbers itself; the toolkit must not switch the C locale.
  gtk_disable_setlocale();
  // The dialogs open on the display server the game window is on (through Xwayland where it is
  // an X window on a Wayland desktop): only there do they belong to it, take the keyboard from
  // it and stand over it. Elsewhere the toolkit takes Wayland first where it can be had, as the
  // window does. Without such a window, as for the window: no Wayland connection is tried where
  // none can be made (its library would complain on standard error). The user's choice of the
  // toolkit's backend stands, but a Wayland display that does not answer as a compositor is
  // never given to the toolkit (it would wait for its answer for ever, or crash).
  const char* backend = std::getenv("GDK_BACKEND");
  if (backend && *backend) {
    if (::strcasestr(backend, "wayland") && !WaylandReachable()) return (g_toolkit = 0), false;
  } else if (!WaylandReachable() || VideoWindowSystem() == eWindowSystem::kX11) {
    gdk_set_allowed_backends("x11");
  }
  g_toolkit = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  if (g_toolkit != 1) return false;
  // The toolkit put its own X error handler in place of the game window's.
  TakeWindowErrors();
  ApplyFontResolution();
  return true;
}

bool DialogToolkitStarted() { return g_toolkit == 1; }

DialogIdleService SetDialogIdleService(DialogIdleService service) {
  return g_idleService.exchange(service);
}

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
  OfferOnlyMoveAndClose(d.window);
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
      if (id == frameId || r.x < frame.x || r.y < frame.y ||
          r.x + r.width > frame.x + frame.width || r.y + r.height > frame.y + frame.height)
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

// The dialog's place and size as they stand, without laying anything out. The toolkit counts
// places and sizes in pixels of its own scale; the screen's pixels are that many times smaller.
bool FrameRect(const cHostDialog::sImpl& d, int& x, int& y, int& w, int& h) {
  if (!d.window) return false;
  gtk_window_get_position(GTK_WINDOW(d.window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(d.window), &w, &h);
  x = ToScreen(x);
  y = ToScreen(y);
  // Once shown, where the frame really stands (at an odd pixel too).
  if (sScreenRect frame; FrameOnScreen(d.window, frame)) {
    x = frame.x;
    y = frame.y;
  }
  w = ToScreen(w);
  h = ToScreen(h);
  return true;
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
  g_object_set_data_full(
      G_OBJECT(widget), "tw-signal", s, +[](gpointer p) { delete static_cast<sSignal*>(p); });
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
  if (needed <= w) return;
  gtk_widget_set_size_request(entry, needed, h);
  // The dialog grows with the edit, keeping the margin its layout left beside it.
  const GdkRectangle& laid = m_pImpl->placed[id];
  int width = 0, height = 0;
  gtk_widget_get_size_request(m_pImpl->fixed, &width, &height);
  const int beside = std::max(0, width - (laid.x + laid.width));
  if (laid.x + needed + beside > width)
    gtk_widget_set_size_request(m_pImpl->fixed, laid.x + needed + beside, height);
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
  if (!m_pImpl->window) return;
  gtk_window_set_decorated(GTK_WINDOW(m_pImpl->window), FALSE);
  OfferOnlyMoveAndClose(m_pImpl->window);  // the toolkit offers everything else again
}

void cHostDialog::RemoveCloseBox() {
  if (!m_pImpl->window) return;
  gtk_window_set_deletable(GTK_WINDOW(m_pImpl->window), FALSE);
  OfferOnlyMoveAndClose(m_pImpl->window);  // the toolkit offers everything else again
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
    case 0x0D:
      keyval = GDK_KEY_Return;
      break;
    case 0x1B:
      keyval = GDK_KEY_Escape;
      break;
    case 0x09:
      keyval = GDK_KEY_Tab;
      break;
    default:
      keyval = gdk_unicode_to_keyval(static_cast<guint32>(key));
      break;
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
  if (it == m_pImpl->controls.end() || !FrameRect(*m_pImpl, x, y, w, h)) return false;
  // On the screen once shown: the dialog's own area lies inside the frame the window manager
  // drew; before, the place asked for stands for it.
  OriginOnScreen(m_pImpl->window, x, y);
  GtkAllocation a;
  gtk_widget_get_allocation(it->second, &a);
  x += ToScreen(a.x);
  y += ToScreen(a.y);
  w = ToScreen(a.width);
  h = ToScreen(a.height);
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

bool cHostDialog::Shown() const {
  return m_pImpl->window && gtk_widget_get_mapped(m_pImpl->window);
}

bool cHostDialog::WindowRect(int& x, int& y, int& w, int& h) {
  if (!m_pImpl->window) return false;
  // Before it shows, the size it will show at: its texts fitted to their places, as they are
  // when it shows (unfitted, a label asks for a line a character, which makes the dialog taller
  // than it will be, and a dialog placed by that size ends above its place).
  if (!gtk_widget_get_mapped(m_pImpl->window)) FitTextsToTheirPlaces(*m_pImpl);
  return FrameRect(*m_pImpl, x, y, w, h);
}

void cHostDialog::Move(int x, int y) {
  if (m_pImpl->window) MoveFrameTo(m_pImpl->window, x, y);
}

void cHostDialog::HoldPointerOn(int id) {
  auto it = m_pImpl->controls.find(id);
  if (m_pImpl->window && it != m_pImpl->controls.end())
    platform::HoldPointerOn(m_pImpl->window, it->second);
}

}  // namespace platform
