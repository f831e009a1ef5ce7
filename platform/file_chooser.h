#pragma once
// The toolkit's file choosers, answered as the game writes and reads its files (UTF-8 paths).
// Main thread only.
#include <string>
#include <vector>

namespace platform {

struct sFileFilter {
  std::string name;
  std::vector<std::string> patterns;  // "*.stg4_*": matched without regard to case
};
struct sFileChoice {
  bool save = false;
  bool multiple = false;
  std::string folder;  // absolute
  std::string title;
  std::vector<sFileFilter> filters;
  std::string proposal;          // save: the proposed name
  std::string defaultExtension;  // save: appended to a name typed without extension
};
// A saved name typed without extension gets the whole default extension (UTF-8 paths).
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
// A pattern that matches without regard to case, as the toolkit's filters take it.
std::string CaselessPattern(const std::string& pattern);

// The chosen paths; empty when cancelled or without a display. A save answers with the file the
// game will write (CheckSavedName), asks before replacing it, and refuses a name the game cannot
// hold.
std::vector<std::string> ChooseFiles(const sFileChoice& choice);
// Runs while a file chooser is open, with its title (tests answer the chooser through it).
// Returns the watcher it replaces.
using ChooserWatcher = void (*)(const std::string& title);
ChooserWatcher SetChooserWatcher(ChooserWatcher watcher);
// Answers the open chooser: a save chooser gets the name typed into its name box and saved;
// an open chooser takes the name (made absolute against its folder) as chosen; an empty name
// cancels. False when no chooser is open, or a name while the last answer is still pending.
bool AnswerChooser(const std::string& name);
// The open chooser is on the screen and waits for an answer: none was given since it came
// back to the user (tests).
bool ChooserAwaitsAnswer();
// The question the save chooser asks before a file is replaced, or its refusal of a name: its
// text while it is open, and its answer (tests). False when none is open.
bool ChooserQuestion(std::string& text);
bool AnswerChooserQuestion(bool replace);
// The open chooser's folder and proposed name, and the name in a save chooser's name box (tests).
std::string ChooserFolder();
std::string ChooserName();
std::string ChooserTypedName();
// The open chooser has the keyboard (tests).
bool ChooserHasKeyboard();
// The open chooser's window size once it is on the screen, in screen pixels (tests); false
// before.
bool ChooserWindowSize(int& width, int& height);
// The size the toolkit remembers for its file choosers, as the user's settings keep it for
// every program, in the toolkit's pixels as it keeps it (tests); false where the toolkit has no
// such setting.
bool StoreChooserSize(int width, int height);
bool StoredChooserSize(int& width, int& height);
// The open chooser is given that size (screen pixels), as the toolkit does when it applies a
// remembered one (tests); false when no chooser is open.
bool ResizeOpenChooser(int width, int height);

}  // namespace platform
