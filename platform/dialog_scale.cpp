// The one conversion between the toolkit's pixels and the screen's.
#include "platform/dialog_fit.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/dialog_host.h"

namespace platform {

int DialogScale() {
  // Known before the first dialog is built: the toolkit is started for it.
  if (!StartDialogToolkit()) return 1;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

int ToScreen(int toolkitPixels) { return toolkitPixels * DialogScale(); }

int ToToolkit(int screenPixels) {
  const int scale = DialogScale();
  // Toward the top left where the screen's pixel lies between two of the toolkit's.
  return screenPixels >= 0 ? screenPixels / scale : -((-screenPixels + scale - 1) / scale);
}

}  // namespace platform
