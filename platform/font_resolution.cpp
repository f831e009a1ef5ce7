#include "platform/font_resolution.h"

#include <gtk/gtk.h>

#include <atomic>

#include "platform/dialog_host.h"

namespace platform {

namespace {

std::atomic<int> g_pinnedDpi{0};

}  // namespace

void PinFontResolution(int dpi) {
  g_pinnedDpi.store(dpi > 0 ? dpi : 0);
  if (DialogToolkitStarted()) ApplyFontResolution();
}

void ApplyFontResolution() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  const int dpi = g_pinnedDpi.load();
  // The program's own value outranks the desktop's; without it the desktop's holds again.
  if (dpi > 0)
    g_object_set(settings, "gtk-xft-dpi", dpi * 1024, nullptr);
  else
    gtk_settings_reset_property(settings, "gtk-xft-dpi");
}

}  // namespace platform
