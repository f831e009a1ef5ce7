/*
 * Keeps an edit box's cp932 text within its byte, per-line and line-count limits, and keeps the
 * selection offsets in step with it. ApplyEditLimits first cuts the text as a read with
 * EditReadMax cuts it, then may refuse a Backspace that joins onto a full line. It wraps over-long
 * lines by pushing their tail onto the next line. If there are still too many lines, it falls back
 * to the bound string at set-up or to the previous text otherwise, and it always ends by clamping
 * the selection.
 */
#include "shell/edit_limits.h"

#include <algorithm>

#include "foundation/text_utils.h"

namespace {

int Length(const std::string& text, bool countChars) {
  return countChars ? StrCountChars(text.c_str()) : static_cast<int>(text.size());
}

// Lines are counted by their CRLF pairs plus one, so an empty text is one line and a lone "\n"
// does not count.
int CountLines(const std::string& text) {
  int lines = 1;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
    ++lines;
  return lines;
}

}  // namespace

// With characters counted, 6 allowed characters may take up to 12 bytes, so the read maximum is
// 11.
int EditReadMax(int maxBytes, bool countChars) { return countChars ? 2 * maxBytes - 1 : maxBytes; }

sEditText ApplyEditLimits(const sEditText& current, const std::string& previous,
                          const std::string& bound, const sEditLimits& limits, bool atSetup,
                          bool backspaceHeld) {
  sEditText out{DlgItemTextAsRead(current.text, EditReadMax(limits.nMaxBytes, limits.bCountChars)),
                current.nSelStart, current.nSelEnd};
  // The selection from before any wrapping is kept, so it can go back together with the previous
  // text.
  const sEditText remembered = out;
  const int perLine = limits.nMaxLineChars;
  // Each cut removes one byte, so with characters counted a line may need up to twice as many
  // cuts.
  const int maxCuts = limits.bCountChars ? 2 * perLine : perLine;
  auto clampSelection = [](sEditText& t) {
    const int n = static_cast<int>(t.text.size());
    for (int* s : {&t.nSelStart, &t.nSelEnd}) {
      // An offset between "\r" and "\n" is moved past the "\n": in "ab\r\nc", 3 becomes 4.
      if (*s > 0 && *s < n && t.text[*s - 1] == '\r' && t.text[*s] == '\n') ++*s;
      *s = std::clamp(*s, 0, n);
    }
  };
  // With neither a line limit nor a per-line limit, only the selection is clamped.
  if (limits.nMaxLines <= 0 && perLine <= 0) {
    clampSelection(out);
    return out;
  }
  // A Backspace that would join a full line to the one before is refused.
  if (backspaceHeld && out.nSelStart == out.nSelEnd &&
      previous.size() == out.text.size() + 2 && CountLines(previous) > CountLines(out.text)) {
    // A collapsed caret, a text two bytes shorter and fewer lines mean a CRLF was deleted at the
    // caret. With perLine 4, previous "abcd\r\nef" and caret 4, the line before the caret has 4
    // characters, so the join is refused.
    const std::size_t caret = std::min<std::size_t>(out.nSelEnd, previous.size());
    // The caret's line in the previous text, from the line end before it (counted too); the
    // first line runs from the start.
    std::size_t lineStart = caret < 2 ? std::string::npos : previous.rfind("\r\n", caret - 2);
    if (lineStart == std::string::npos) lineStart = 0;
    if (Length(previous.substr(lineStart, caret - lineStart), limits.bCountChars) >= perLine) {
      out.text = previous;
      clampSelection(out);
      return out;
    }
  }
  // Lines longer than the per-line limit are wrapped; the rest joins the next line.
  std::size_t lineStart = 0;
  // The line is shortened one byte at a time until it fits. A CRLF goes in at the cut, and the
  // line break that follows is removed so the line count stays the same. With perLine 3,
  // "abcde\r\nf" becomes "abc\r\nde\r\nf" and then "abc\r\ndef".
  for (int line = 0; line < limits.nMaxLines && lineStart <= out.text.size(); ++line) {
    std::size_t lineEnd = out.text.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = out.text.size();
    std::size_t cut = lineEnd;
    int cuts = 0;
    while (perLine > 0 && cuts < maxCuts && cut > lineStart &&
           Length(out.text.substr(lineStart, cut - lineStart), limits.bCountChars) > perLine) {
      --cut;
      ++cuts;
    }
    if (cut < lineEnd) {
      out.text.insert(cut, "\r\n");
      for (int* s : {&out.nSelStart, &out.nSelEnd})
        if (*s >= static_cast<int>(cut)) *s += 2;
      const std::size_t next = out.text.find("\r\n", lineEnd + 2);
      if (next != std::string::npos) out.text.erase(next, 2);
      lineEnd = cut;
    }
    // Reaching the last line ends the scan; otherwise the scan goes on after the CRLF.
    if (lineEnd >= out.text.size()) break;
    lineStart = lineEnd + 2;
  }
  if (limits.nMaxLines > 0 && CountLines(out.text) > limits.nMaxLines) {
    // At set-up, the bound string replaces the text and is trimmed byte by byte from its end while
    // its whole length exceeds perLine. Otherwise the previous text comes back with the pre-wrap
    // selection.
    if (atSetup) {
      out.text = bound;
      int cuts = 0;
      while (!out.text.empty() && cuts < maxCuts &&
             Length(out.text, limits.bCountChars) > perLine) {
        out.text.pop_back();
        ++cuts;
      }
    } else {
      out.text = previous;
      out.nSelStart = remembered.nSelStart;
      out.nSelEnd = remembered.nSelEnd;
    }
  }
  clampSelection(out);
  return out;
}
