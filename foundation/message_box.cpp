/*
 * Sends every box through ShownBox, which offers it first to the hook set by SetDeviceBoxHook and
 * falls back to the platform box when no hook is set or the hook answers negative. MesBox turns a
 * 0 from ShownBox into the platform's default answer for the type and logs it, while MesBoxIfShown
 * hands the 0 back. The error forms format their text and go through MesBox.
 */
#include "foundation/message_box.h"

#include <atomic>
#include <cstdarg>

#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "foundation/strings.h"
#include "platform/host_path.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {
std::atomic<DeviceBoxHook> g_deviceBox{nullptr};

// The box, over the full-screen display where the media library takes it: the answer, 0 where
// none could be shown (its text has then gone to standard error).
int ShownBox(const char* text, const char* caption, int type) {
  static_assert(MB_TO_STDERR == platform::kAlsoToStandardError);
  if (DeviceBoxHook hook = g_deviceBox.load()) {
    // The hook gets the type without MB_TO_STDERR, so a positive answer writes the standard-error
    // line here. A 0 answer is returned without that write.
    const int answer = hook(text, caption, type & ~MB_TO_STDERR);
    if (answer >= 0) {
      if (answer > 0 && (type & MB_TO_STDERR))
        platform::WriteBoxToStandardError(platform::ShownText(text),
                                          platform::Cp932ToUtf8(caption));
      return answer;
    }
  }
  return platform::ShowMessageBox(platform::ShownText(text), platform::Cp932ToUtf8(caption), type);
}
}  // namespace

void SetDeviceBoxHook(DeviceBoxHook hook) { g_deviceBox.store(hook); }

int MesBox(const char* text, const char* caption, int type) {
  if (!text) text = "";
  if (!caption) caption = "";
  int answer = ShownBox(text, caption, type);
  if (answer != 0) return answer;
  // No box was shown, so the platform's default for this type is taken and the report line keeps
  // the caption, the text and that answer.
  answer = platform::DefaultAnswer(type);
  Report("%s: %s (%d)", caption, text, answer);
  return answer;
}

int MesBoxIfShown(const char* text, const char* caption, int type) {
  return ShownBox(text ? text : "", caption ? caption : "", type);
}

int ErrBox(const char* text) { return MesBox(text, "エラー", MB_OK); }

int ErrBoxToStderr(const char* text) { return MesBox(text, "エラー", MB_OK | MB_TO_STDERR); }

int ErrBoxF(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  return ErrBox(text.c_str());
}

int ErrBoxDebugF(const char* format, ...) {
  // With the error log off, nothing is formatted or shown.
  if (!ErrLogEnabled()) return 0;
  std::string text;
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  return ErrBox(text.c_str());
}

void OutOfMemory() {
  ErrBox("メモリが不足しています！");
  PostCloseToMainWindow();
}
