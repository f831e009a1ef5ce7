#pragma once
// The resolution the toolkit draws its texts at (dialogs, choosers, message boxes): the
// desktop's own, as its settings daemon gives it over XSETTINGS (Xft/DPI), unless pinned. A
// program that measures the toolkit's texts (the tests) pins it, as it pins the scale through
// GDK_SCALE, so that a text's size follows no desktop setting.
namespace platform {

// dpi > 0 pins the resolution to dpi dots per inch, from now on and for a toolkit started later;
// 0, before the toolkit starts, leaves it to the desktop.
void PinFontResolution(int dpi);
// The toolkit's start gives the toolkit the pinned resolution.
void ApplyFontResolution();

}  // namespace platform
