#pragma once
// Dialog windows and file choosers of the host toolkit (GTK 3), main thread only. Text is
// UTF-8 here. The toolkit starts without touching the C locale, so number formatting stays
// as the program expects. While a dialog runs, a timer keeps the main thread's duties going
// (requests, presentation) through the idle service.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Starts the toolkit once; false when there is no display (dialogs then answer cancelled).
bool StartDialogToolkit();
// True once the toolkit has started (it then shares the font configuration until the end).
bool DialogToolkitStarted();
// Run about every millisecond while a dialog or chooser is open. Returns the service it replaces.
using DialogIdleService = void (*)();
DialogIdleService SetDialogIdleService(DialogIdleService service);

struct sDialogEvents {
  std::function<void(int id, std::uint32_t notification)> command;  // clicks, edit changes
  std::function<void()> close;                                      // the close box, Esc
  std::function<void(int key, bool release, bool composing)> key;   // Windows key codes
};

// A dialog laid out in its layout's pixels (its size, and each control's place and size); its
// place, rectangles and the control rectangles it answers are in screen pixels (DialogScale).
class cHostDialog {
 public:
  cHostDialog(const std::string& title, int width, int height);
  ~cHostDialog();
  cHostDialog(const cHostDialog&) = delete;
  cHostDialog& operator=(const cHostDialog&) = delete;

  void AddLabel(int id, const std::string& text, int x, int y, int w, int h);
  void AddEdit(int id, int x, int y, int w, int h);
  // Widens an edit, where its width is too small, so that it shows chars characters of the
  // widest kind the font draws (a double-byte character) without scrolling.
  void FitEditToCharacters(int id, int chars);
  void AddButton(int id, const std::string& text, int x, int y, int w, int h);
  void AddCheckBox(int id, const std::string& text, int x, int y, int w, int h);
  // Radio buttons of one group share group (the id of the group's first button).
  void AddRadioButton(int id, int group, const std::string& text, int x, int y, int w, int h);
  // A framed caption over the controls placed inside it afterwards.
  void AddGroupBox(int id, const std::string& text, int x, int y, int w, int h);
  // Enter in an edit, or wherever no control takes it, presses this button.
  void SetDefaultButton(int id);
  void Focus(int id);
  void SetTitle(const std::string& title);
  // The frame without a caption (as far as the window manager allows), or without a close box.
  void RemoveCaption();
  void RemoveCloseBox();
  // The title and the frame the window manager is asked for (tests).
  std::string WindowTitle() const;
  bool HasCaption() const;
  bool HasCloseBox() const;
  // The size of the area the controls are laid out in (the dialog's own size).
  void SetClientSize(int width, int height);

  bool HasControl(int id) const;
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  int Check(int id) const;
  void SetCheck(int id, int checked);
  // Selection of an edit in characters.
  void Selection(int id, int& start, int& end) const;
  void SetSelection(int id, int start, int end);
  void Enable(int id, bool enabled);
  bool ControlRect(int id, int& x, int& y, int& w, int& h) const;
  // The edit's whole text lies inside its visible area (tests).
  bool ShowsWholeText(int id) const;

  // Shows the dialog and runs its loop until End; returns the code given to End.
  int RunModal(const sDialogEvents& events);
  void End(int code);
  bool Running() const { return m_bRunning; }
  // True once the dialog is on the screen (mapped), until it closes.
  bool Shown() const;
  // The frame's place and size on the screen. Before the dialog shows, its texts are laid out
  // first, so that the size is the one it will show at.
  bool WindowRect(int& x, int& y, int& w, int& h);
  void Move(int x, int y);
  // The pointer the program put near the control (MovePointerIntoDialog) goes on it as the
  // dialog shows, and follows it wherever the program, the window manager or the fit to the work
  // area moves the dialog, whatever its frame, until the user moves the pointer.
  void HoldPointerOn(int id);

  // A user at the dialog, through the toolkit's own event handling (tests): a key of the
  // keyboard (a character, or one of the Windows key codes Enter, Esc and Tab) to the focused
  // control, the characters of text typed into an edit, a click on a button, and the close box.
  void PressKey(char32_t key);
  void Type(int id, const std::u32string& text);
  void Click(int id);
  void CloseBox();
  bool HasFocus(int id) const;

  struct sImpl;

 private:
  std::unique_ptr<sImpl> m_pImpl;
  bool m_bRunning = false;
};

}  // namespace platform
