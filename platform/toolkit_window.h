#pragma once
// What dialog_host.cpp gives the program's other toolkit windows (file choosers, message boxes):
// their tie to the game window, their texts' wrapping and the services run while one is open;
// and how they take the keyboard (dialog_keyboard.cpp).
#include <gtk/gtk.h>

#include <cstdint>

namespace platform {

// Marks the window as belonging to the game window, so that window managers keep it above the
// game window and give it the focus where the user activates the game window. Done as the
// window is made real on the screen; nothing where the game window is no X window on the
// toolkit's own X server (no window yet, the dummy driver, Wayland). It takes the keyboard
// while shown (TakeKeyboardWhileShown).
void BelongToGameWindow(GtkWidget* window);
// The game window's id where it is an X window on the toolkit window's X server; 0 elsewhere.
std::uint64_t GameWindowBeside(GtkWidget* window);
// Where no window manager runs nothing gives a window the keyboard: the window takes it as it
// shows, and as it hides gives it back to the window that had it where that is still shown (the
// dialog a box opened over), else to the game window. Under a window manager the manager gives
// it: the window shows with the time of the user's last key or click in the game window or the
// toolkit's windows (_NET_WM_USER_TIME), so that a manager that keeps windows the user did not
// ask for from the keyboard gives it all the same. A text selected in its focused edit as it
// shows is selected again as it gets the keyboard, where the display unselected it meanwhile
// (Wayland).
void TakeKeyboardWhileShown(GtkWidget* window);
// The shown window takes the keyboard again (the game window took it while it was open), with
// the time of the user's last key or click.
void TakeKeyboardBack(GtkWidget* window);
// Run from the loop of an open window: it takes the keyboard back where the game window took
// it, and once where the window manager kept it on the game window as the window showed. Where
// the window manager ends meanwhile, the program's window on top takes the keyboard.
void HoldKeyboard(GtkWidget* window);
// A window of a fixed size is a dialog the window manager offers to move and, where it has a close
// box, to close: not to minimise, maximise or resize (where it honours the hints).
void OfferOnlyMoveAndClose(GtkWidget* window);
// A message dialog made on a desktop that asks for the toolkit's header bars (GNOME's) draws its
// own frame and shadow inside its window, and is then framed by the window manager besides (the
// program asks it for a title bar): it is given the window manager's title bar alone, as every
// other window of the program. Before it is shown.
void UseTheWindowManagersTitleBar(GtkWidget* dialog);
// The label goes on to further lines where its text is wider than the label: at spaces, and
// between any two characters where a word alone is wider.
void WrapAnywhere(GtkWidget* label);
// The message dialog's texts wrap as WrapAnywhere's (a long file name is one word).
void WrapMessageText(GtkWidget* box);

// Run about every millisecond while a dialog, box or chooser is open: the idle service.
gboolean IdleTick(gpointer);
// A close request (a signal from outside, the main window's close box) while a chooser or a
// dialog waits for the user: it gives way, and the request stays for the program's own loop.
bool CloseWaiting();

}  // namespace platform
