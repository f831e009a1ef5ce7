// A dialog wider or taller than the work area of a small screen is made narrower and shorter
// before it shows, as far as what it shows allows.
#include "platform/dialog_fit.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/dialog_fit_internal.h"

namespace platform {

namespace {

// The widths a window asks for, in the toolkit's pixels: the smallest where it can be resized
// (its largest size is held to the work area), else the one it takes.
int AskedWidth(GtkWidget* window) {
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(window, &minimum, &natural);
  return gtk_window_get_resizable(GTK_WINDOW(window)) ? minimum : natural;
}

// Each part of the window that can be made narrower by what it shows is: edits show fewer
// characters at once, wrapping texts wrap excess pixels sooner, and, as a last step, a list of
// places beside the chooser's files is left out.
void NarrowParts(GtkWidget* widget, int excess, bool dropPlaces) {
  if (GTK_IS_ENTRY(widget) && gtk_entry_get_width_chars(GTK_ENTRY(widget)) != 6) {
    gtk_entry_set_width_chars(GTK_ENTRY(widget), 6);
  } else if (GTK_IS_LABEL(widget) && gtk_label_get_line_wrap(GTK_LABEL(widget))) {
    // The label's widest is counted in characters of the width it gives one (the larger of its
    // font's average letter and digit, in Pango's units): as many as the width it shows now
    // less the excess hold, whatever characters its text has (a short text in characters wider
    // than the average asks for less than its widest).
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics* metrics = pango_context_get_metrics(
        context, pango_context_get_font_description(context), pango_context_get_language(context));
    const int charWidth = std::max({1, pango_font_metrics_get_approximate_char_width(metrics),
                                    pango_font_metrics_get_approximate_digit_width(metrics)});
    pango_font_metrics_unref(metrics);
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(widget, &minimum, &natural);
    const int chars = std::max(
        8, static_cast<int>(static_cast<long long>(natural - excess) * PANGO_SCALE / charWidth));
    const int most = gtk_label_get_max_width_chars(GTK_LABEL(widget));
    if (most < 0 || chars < most) gtk_label_set_max_width_chars(GTK_LABEL(widget), chars);
  } else if (dropPlaces && GTK_IS_PLACES_SIDEBAR(widget)) {
    // The chooser shows its places again as it reads its folders: they stay left out.
    if (!g_object_get_data(G_OBJECT(widget), "tw-left-out")) {
      g_object_set_data(G_OBJECT(widget), "tw-left-out", widget);
      g_signal_connect(widget, "show", G_CALLBACK(gtk_widget_hide), nullptr);
    }
    gtk_widget_hide(widget);
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) NarrowParts(GTK_WIDGET(c->data), excess, dropPlaces);
  g_list_free(children);
}

// The height the window asks for at the width it asks for, in the toolkit's pixels.
int AskedHeight(GtkWidget* window) {
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height_for_width(window, AskedWidth(window), &minimum, &natural);
  return gtk_window_get_resizable(GTK_WINDOW(window)) ? minimum : natural;
}

// Each pile of pages (a chooser's list of files, with the pages it shows instead while a folder
// is empty, searched or a place of the network) asks for the height of the page it shows, not
// for that of its tallest page.
void ShortenParts(GtkWidget* widget) {
  if (GTK_IS_STACK(widget)) gtk_stack_set_vhomogeneous(GTK_STACK(widget), FALSE);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) ShortenParts(GTK_WIDGET(c->data));
  g_list_free(children);
}

// Made narrower and shorter to the work area, less the frame the window manager draws round it
// (where it tells nothing of its frame, room for the sides and the title bar it likely draws,
// which it does not scale).
void Narrow(GtkWidget* window) {
  sScreenRect area;
  if (!detail::WorkAreaOnScreen(window, area)) return;
  int frameWidth = 16, frameHeight = 48;
  detail::DrawnFrameWidths(window, frameWidth, frameHeight);
  const int room = ToToolkit(area.width - frameWidth);
  for (bool dropPlaces : {false, true}) {
    const int excess = AskedWidth(window) - room;
    if (excess <= 0) break;
    NarrowParts(window, excess, dropPlaces);
  }
  if (AskedHeight(window) > ToToolkit(area.height - frameHeight)) ShortenParts(window);
}

}  // namespace

void NarrowToWorkArea(GtkWidget* window) {
  if (!window) return;
  Narrow(window);
  if (g_object_get_data(G_OBJECT(window), "tw-narrowed")) return;
  g_object_set_data(G_OBJECT(window), "tw-narrowed", window);
  // Again whenever what it shows asks for more (a chooser's list and places grow as it reads its
  // folder), before the window manager is given the new size; and as the window manager tells
  // the frame it put it in.
  g_signal_connect(window, "check-resize", G_CALLBACK(+[](GtkWidget* w, gpointer) { Narrow(w); }),
                   nullptr);
  g_signal_connect(window, "property-notify-event",
                   G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                     Narrow(w);
                     return FALSE;
                   }),
                   nullptr);
}

}  // namespace platform
