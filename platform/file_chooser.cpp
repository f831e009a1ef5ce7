// The toolkit's file choosers, answered as the game writes and reads its files.
#include "platform/file_chooser.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/clock.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/input.h"
#include "platform/text_codec.h"
#include "platform/toolkit_window.h"
#include "platform/video.h"

namespace platform {
namespace {

// The chooser that is open, what it was opened with, and the test's watcher and answer.
GtkWidget* g_openChooser = nullptr;
sFileChoice g_openChoice;
ChooserWatcher g_chooserWatcher = nullptr;
bool g_bChooserAnswered = false;
// The responses of a chooser answered with a name (AnswerChooser), and of its Save or Open
// button: none of the toolkit's accepting responses. The toolkit would hold those back until a
// file is chosen in its own list (an open chooser answered before it has read its folder has
// none chosen yet), and would add every name typed into the save chooser to the desktop's list
// of recently used files, which every program reads, though most name no file (a name the game
// refuses, one without the extension the game adds). The game's choosers add nothing to it.
constexpr gint kNamedAnswer = 1, kChosenAnswer = 2;
std::string g_strChooserAnswer;
bool g_bAnswerPending = false;  // answered, and the chooser not yet back to the user
GtkWidget* g_openQuestion = nullptr;  // the save chooser's question before a file is replaced
std::uint64_t g_nChooserBackAt = 0;  // when the chooser last came back to the user

// The test's name typed into the save chooser's name box and saved, as the user does: the
// chooser itself takes the name from there.
void TypeAndSave(const std::string& name) {
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(g_openChooser), name.c_str());
  gtk_dialog_response(GTK_DIALOG(g_openChooser), kChosenAnswer);
}

gboolean ChooserTick(gpointer) {
  ServeGameWindowWhileModal();
  if (g_openChooser) HoldKeyboard(g_openQuestion ? g_openQuestion : g_openChooser);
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

constexpr const char* kChooserSchema = "org.gtk.Settings.FileChooser";

// The toolkit's settings of its file choosers, which the user's settings keep for every program;
// null where the toolkit has none.
GSettings* ChooserSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, kChooserSchema, TRUE) : nullptr;
  if (!schema) return nullptr;
  g_settings_schema_unref(schema);
  return g_settings_new(kChooserSchema);
}

// What the toolkit's choosers keep for every program (the size last given to one, the order of
// their lists, whether hidden files show) is the user's: this program's choosers read it as the
// user left it, from a copy of this process's own that nothing outside it sees and that ends with
// it, so that nothing they do, nor a player killed while one is open, changes it for any other
// program. The copy remembers no size: the chooser opens at its own size whatever another
// program's chooser left (a size from a smaller screen or another scale, too small for the
// chooser's parts or too large for this screen; the fit then holds it inside the work area).
// The toolkit takes its choosers' settings from the one object it keeps with its own settings of
// the screen, which the copy is made before the first chooser.
void KeepChooserSettingsInThisProcess() {
  static bool s_bKept = false;
  GtkSettings* toolkit = gtk_settings_get_default();
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (s_bKept || !toolkit || !source) return;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kChooserSchema, TRUE);
  if (!schema) return;
  s_bKept = true;
  GSettings* users = g_settings_new_full(schema, nullptr, nullptr);
  GSettingsBackend* memory = g_memory_settings_backend_new();
  GSettings* own = g_settings_new_full(schema, memory, nullptr);
  g_object_unref(memory);
  gchar** keys = g_settings_schema_list_keys(schema);
  for (gchar** key = keys; *key; ++key) {
    GVariant* value = g_settings_get_value(users, *key);
    g_settings_set_value(own, *key, value);
    g_variant_unref(value);
  }
  g_strfreev(keys);
  if (g_settings_schema_has_key(schema, "window-size"))
    g_settings_set(own, "window-size", "(ii)", -1, -1);
  g_settings_delay(own);  // as the toolkit keeps its own
  g_object_set_qdata_full(G_OBJECT(toolkit), g_quark_from_static_string("-gtk-file-chooser-settings"),
                          own, g_object_unref);
  g_object_unref(users);
  g_settings_schema_unref(schema);
}

// The toolkit's chooser dialog writes its size and place into the settings every program's
// choosers share at each change of its size and as it goes off the screen; the program's
// chooser is that dialog without those writes (in the toolkit's version 3 that is all its own
// size and unmap handlers do beyond the dialog's).
GType ChooserDialogType() {
  static const GType s_type = [] {
    GTypeQuery query;
    g_type_query(GTK_TYPE_FILE_CHOOSER_DIALOG, &query);
    return g_type_register_static_simple(
        GTK_TYPE_FILE_CHOOSER_DIALOG, "TwFileChooserDialog", query.class_size,
        [](gpointer chooserClass, gpointer) {
          auto* dialogClass = GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_DIALOG));
          GTK_WIDGET_CLASS(chooserClass)->size_allocate = dialogClass->size_allocate;
          GTK_WIDGET_CLASS(chooserClass)->unmap = dialogClass->unmap;
        },
        query.instance_size, nullptr, static_cast<GTypeFlags>(0));
  }();
  return s_type;
}

// The one folder chosen in the chooser's list, or named in the save chooser's name box, is
// entered, as the toolkit does with its own answer; false where no folder was chosen.
bool EnterChosenFolder(GtkFileChooser* chooser, const std::vector<std::string>& chosen, bool save) {
  if (chosen.size() != 1 || !g_file_test(chosen[0].c_str(), G_FILE_TEST_IS_DIR)) return false;
  gtk_file_chooser_set_current_folder(chooser, chosen[0].c_str());
  if (save) gtk_file_chooser_set_current_name(chooser, "");
  return true;
}

// Runs a message over the chooser, its text naming the file at path (format's first "%s") and
// giving reason (its second, where it has one); No (or closed) by default.
gint AskOverChooser(GtkWidget* chooser, GtkMessageType type, GtkButtonsType buttons,
                    const char* format, const std::string& path, const char* reason = "") {
  gchar* base = g_path_get_basename(path.c_str());
  gchar* name = g_filename_display_name(base);
  GtkWidget* question = gtk_message_dialog_new(
      GTK_WINDOW(chooser), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type, buttons, format, name, reason);
  UseTheWindowManagersTitleBar(question);
  g_free(name);
  g_free(base);
  gtk_window_set_title(GTK_WINDOW(question), gtk_window_get_title(GTK_WINDOW(chooser)));
  gtk_dialog_set_default_response(GTK_DIALOG(question),
                                  buttons == GTK_BUTTONS_YES_NO ? GTK_RESPONSE_NO : GTK_RESPONSE_OK);
  WrapMessageText(question);
  NarrowToWorkArea(question);
  HoldInWorkArea(question);
  TakeKeyboardWhileShown(question);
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

// Tells over the chooser why the game cannot save under the path, or open the file there
// (saved: the verdict on it): a character of its name or of the folder chosen for it, or a name
// too long; and what the user can do instead.
void RefuseName(GtkWidget* chooser, const std::string& path, const sSavedName& saved, bool save) {
  if (saved.verdict == eSavedName::TooLong) {
    AskOverChooser(chooser, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                   "The name \"%s\" is too long for the file system of this folder, with the "
                   "temporary file a save makes beside it. Please type a shorter name.",
                   path);
    return;
  }
  const char* told =
      saved.unheld.size() < path.size()
          ? "The folder \"%s\" has a character that cannot be used in the game's file names. "
            "Please choose another folder."
      : save ? "The name \"%s\" has a character that cannot be used in the game's file names. "
               "Please type another name."
             : "The name \"%s\" has a character that cannot be used in the game's file names. "
               "Please choose another file.";
  AskOverChooser(chooser, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, told, saved.unheld);
}

// Tells over the chooser that the game finds no file to open at path: nothing there, or
// something that is not a file (a folder, a link to nothing); or that looking for it failed
// (error, an errno value: a folder on the way that cannot be read).
void RefuseMissingFile(GtkWidget* chooser, const std::string& path, int error) {
  if (error == 0) {
    AskOverChooser(chooser, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                   "There is no file named \"%s\". Please check the name and choose another file.",
                   path);
    return;
  }
  // The system's words for the failure, in the message as they stand.
  AskOverChooser(chooser, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                 "The file \"%s\" cannot be looked at (%s). Please choose another file.", path,
                 g_strerror(error));
}

// Whether the paths chosen to open are refused, told over the chooser: a path the game cannot
// name, or one where the game, finding the file as its reads find it, finds no file to read.
// However the name came (picked in the list, typed into the location field or typed before
// that field opened, pasted), an open chooser answers only with files that are there.
bool RefusedToOpen(GtkWidget* chooser, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const sSavedName named = CheckOpenedName(path);
    if (named.verdict != eSavedName::Held) {
      RefuseName(chooser, path, named, false);
      return true;
    }
    std::string program;
    int error = 0;
    if (!ProgramPathExact(path, program) || !HostFileExists(program, &error)) {
      RefuseMissingFile(chooser, path, error);
      return true;
    }
  }
  return false;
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
  KeepChooserSettingsInThisProcess();
  // With a title bar of the window manager's (see UseTheWindowManagersTitleBar).
  GtkWidget* dialog = GTK_WIDGET(g_object_new(
      ChooserDialogType(), "title", WindowName(choice.title).c_str(), "action",
      choice.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "use-header-bar", FALSE, nullptr));
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), choice.save ? "_Save" : "_Open", kChosenAnswer);
  // Enter in the name box, and a file activated in the list, press Save or Open.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kChosenAnswer);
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
  // Before it shows, as the toolkit gives the window manager the least size it may have then
  // (which the window manager holds it to however large that is, and may not hear again until
  // it has answered the toolkit's first request); and again as it shows, after the chooser has
  // set up its parts.
  NarrowToWorkArea(dialog);
  g_signal_connect(dialog, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { NarrowToWorkArea(w); }),
                   nullptr);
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
      g_nChooserBackAt = MonotonicMs();
      const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
      if (response != kChosenAnswer && response != kNamedAnswer) break;
      // The paths as chosen, before a default extension is added to a saved name.
      if (!g_bChooserAnswered) {
        sFileChoice asChosen = choice;
        asChosen.defaultExtension.clear();
        if (EnterChosenFolder(chooser, ChosenPaths(chooser, asChosen), choice.save)) continue;
      }
      out = ChosenPaths(chooser, choice);
      if (!choice.save) {
        // A file refused leaves the chooser to the user again.
        if (!out.empty() && !RefusedToOpen(dialog, out)) break;
        out.clear();
        continue;
      }
      if (out.empty()) continue;  // no name typed: nothing to save yet
      // The file the game will really write is asked about, not the name as typed: the name as
      // the game holds it, resolved as the game's writes resolve it. A name the game cannot
      // hold is refused; "No" keeps the file. Either leaves the chooser to the user again, the
      // name still typed.
      const sSavedName saved = CheckSavedName(out[0]);
      if (saved.verdict != eSavedName::Held) {
        RefuseName(dialog, out[0], saved, true);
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

ChooserWatcher SetChooserWatcher(ChooserWatcher watcher) {
  return std::exchange(g_chooserWatcher, watcher);
}

bool AnswerChooser(const std::string& name) {
  if (!g_openChooser || (g_bAnswerPending && !name.empty())) return false;
  g_bAnswerPending = true;
  if (g_openChoice.save && !name.empty()) {
    TypeAndSave(name);
    return true;
  }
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
  width = ToScreen(width);
  height = ToScreen(height);
  return true;
}

bool StoreChooserSize(int width, int height) {
  if (!StartDialogToolkit()) return false;
  GSettings* settings = ChooserSettings();
  if (!settings) return false;
  const bool stored = g_settings_set(settings, "window-size", "(ii)", width, height);
  g_settings_sync();
  g_object_unref(settings);
  return stored;
}

bool StoredChooserSize(int& width, int& height) {
  if (!StartDialogToolkit()) return false;
  GSettings* settings = ChooserSettings();
  if (!settings) return false;
  g_settings_get(settings, "window-size", "(ii)", &width, &height);
  g_object_unref(settings);
  return true;
}

bool ResizeOpenChooser(int width, int height) {
  if (!g_openChooser) return false;
  gtk_window_resize(GTK_WINDOW(g_openChooser), std::max(1, ToToolkit(width)),
                    std::max(1, ToToolkit(height)));
  return true;
}


std::string ChooserFolder() { return g_openChooser ? g_openChoice.folder : std::string(); }
std::string ChooserName() { return g_openChooser ? g_openChoice.proposal : std::string(); }

bool ChooserHasKeyboard() {
  return g_openChooser && gtk_window_has_toplevel_focus(GTK_WINDOW(g_openChooser));
}

std::string ChooserTypedName() {
  if (!g_openChooser || !g_openChoice.save) return std::string();
  gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(g_openChooser));
  std::string typed = name ? name : "";
  g_free(name);
  return typed;
}

}  // namespace platform
