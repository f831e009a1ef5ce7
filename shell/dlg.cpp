/*
 * Binds program variables to the controls of a host-toolkit dialog and runs that dialog modally.
 * DoModal makes a cHostDialog on its own stack and points m_pHost and m_hWnd at it for the run. It
 * turns the toolkit's command, close and key callbacks into DlgProc calls, and DlgProc passes them
 * through DefWndProc to the control list. The controls hold pointers to variables: UpdateControls
 * writes the variables into the controls, and StoreControls copies them back. Text crosses the
 * toolkit as UTF-8 and is held as cp932. Close records the end code and empties the control list,
 * so StoreControls must run before it.
 */
#include "shell/dlg.h"

#include <algorithm>

#include "foundation/message_box.h"
#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "foundation/window_messages.h"
#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "platform/text_codec.h"
#include "shell/edit_limits.h"

namespace {

constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_CONTROL = 0x11, VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F8 = 0x77;

// Byte offset in cp932 text of the character index n, and back.
int CharToByte(const std::string& text, int n) {
  int bytes = 0;
  // Walks n characters, adding 2 for a double-byte pair and 1 otherwise, and stops at the text's
  // end; for "a", one pair, "b" and n = 2 the result is 3.
  for (int i = 0; i < n && bytes < static_cast<int>(text.size()); ++i)
    bytes += IsDbcsPair(text.c_str() + bytes) ? 2 : 1;
  return bytes;
}

int ByteToChar(const std::string& text, int offset) {
  int chars = 0;
  // Counts every character that starts before offset, so an offset inside a pair counts that pair:
  // offset 2 in "a" plus one pair gives 2.
  for (int bytes = 0; bytes < offset && bytes < static_cast<int>(text.size()); ++chars)
    bytes += IsDbcsPair(text.c_str() + bytes) ? 2 : 1;
  return chars;
}

}  // namespace

std::string GetDlgItemString(cDlg* dialog, int id, int maxBytes) {
  if (!dialog || !dialog->Host()) return {};
  // A null dialog, or one with no host window, reads as an empty string; otherwise the UTF-8 text
  // is converted and then cut the way a read with maxBytes cuts it.
  return DlgItemTextAsRead(platform::Utf8ToCp932(dialog->Host()->Text(id)), maxBytes);
}

void SetDlgItemString(cDlg* dialog, int id, const std::string& text) {
  if (dialog && dialog->Host()) dialog->Host()->SetText(id, platform::Cp932ToUtf8(text));
}

void cCtrl::Enable(int flag) {
  if (m_pOwner && m_pOwner->Host()) m_pOwner->Host()->Enable(m_nId, flag != 0);
}

void cCtrl::Init(cDlg* dialog, int id) {
  m_pOwner = dialog;
  // While DoModal runs, the dialog's m_hWnd is the host dialog itself.
  m_hOwner = dialog ? dialog->m_hWnd : nullptr;
  m_nId = static_cast<std::uint16_t>(id);
  platform::cHostDialog* host = dialog ? dialog->Host() : nullptr;
  // With no such control, the error is reported, an error close is posted to the main window, and
  // m_hWnd and the position are left unset.
  if (!host || !host->HasControl(id)) {
    ErrBoxDebugF("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(m_nId));
    PostErrorCloseToMainWindow();
    return;
  }
  m_hWnd = host;
  int w = 0, h = 0;
  // Only the position is kept; the width and height are read and dropped.
  host->ControlRect(id, m_nX, m_nY, w, h);
}

void cEdit::Init(cDlg* dialog, const sEditDesc& desc) {
  cCtrl::Init(dialog, desc.nId);
  m_Desc = desc;
  // A zero limit takes the same default that sEditLimits has.
  if (m_Desc.nMaxBytes == 0) m_Desc.nMaxBytes = 4096;
  if (m_Desc.nMaxLineChars == 0) m_Desc.nMaxLineChars = 1024;
  if (m_Desc.nMaxLines == 0) m_Desc.nMaxLines = 32;
  const std::string value = m_Desc.pString ? *m_Desc.pString : std::string();
  SetDlgItemString(dialog, m_nId, value);
  m_strPrev = value;
  // m_bInit makes this first OnChange take the set-up path: no unencodable-character check, the
  // bound string on too many lines, and no selection written.
  m_bInit = true;
  OnChange();
  m_bInit = false;
}

void cEdit::UpdateControl() {
  if (m_Desc.pString) SetDlgItemString(m_pOwner, m_nId, *m_Desc.pString);
}

void cEdit::StoreControl() {
  // While UpdateControls writes the controls (m_bUpdating), a store leaves the variable alone.
  if (!m_Desc.pString || !m_pOwner || m_pOwner->m_bUpdating) return;
  // Read as the limits read it: with characters counted, three double-byte characters are
  // more bytes than the limit.
  const int readMax = EditReadMax(m_Desc.nMaxBytes, m_Desc.bCountChars != 0);
  *m_Desc.pString = GetDlgItemString(m_pOwner, m_nId, readMax);
}

void cEdit::OnChange() {
  // The flag makes a nested call return at once, so the SetDlgItemString calls below cannot
  // recurse into this method.
  if (m_bInChange || !m_pOwner || !m_pOwner->Host()) return;
  m_bInChange = true;
  platform::cHostDialog* host = m_pOwner->Host();
  const int readMax = EditReadMax(m_Desc.nMaxBytes, m_Desc.bCountChars != 0);
  int s = 0, e = 0;
  // The toolkit gives the selection in characters; it is turned into cp932 byte offsets below.
  host->Selection(m_nId, s, e);
  // A character that cp932 does not have cannot be kept: it is refused like one too many.
  const std::string shown = host->Text(m_nId);
  const std::string converted = platform::Utf8ToCp932(shown);
  // Conversion turns an unencodable character into '?', so a higher '?' count after conversion
  // means one was lost. The previous text is then restored, with the selection cut to its length:
  // "ab" with a caret at 3 gets a caret at 2.
  if (!m_bInit && std::count(converted.begin(), converted.end(), '?') !=
                      std::count(shown.begin(), shown.end(), '?')) {
    SetDlgItemString(m_pOwner, m_nId, m_strPrev);
    const int chars = ByteToChar(m_strPrev, static_cast<int>(m_strPrev.size()));
    host->SetSelection(m_nId, std::min(s, chars), std::min(e, chars));
    m_bInChange = false;
    return;
  }
  sEditText now;
  // The read is cut at readMax, and the selection becomes byte offsets into that cut text.
  now.text = GetDlgItemString(m_pOwner, m_nId, readMax);
  now.nSelStart = CharToByte(now.text, s);
  now.nSelEnd = CharToByte(now.text, e);
  m_nSelStart = now.nSelStart;
  m_nSelEnd = now.nSelEnd;
  sEditLimits limits{m_Desc.nMaxBytes, m_Desc.nMaxLineChars, m_Desc.nMaxLines,
                     m_Desc.bCountChars != 0};
  // The limits also get the last accepted text for a rollback, the bound string for set-up, and
  // the Backspace state for refusing joins.
  const sEditText out =
      ApplyEditLimits(now, m_strPrev, m_Desc.pString ? *m_Desc.pString : std::string(), limits,
                      m_bInit, m_pOwner->m_bBackspaceDown);
  // Always written back: the text was read only up to the limit, and the box must not keep
  // more than that (a fourth double-byte character is cut by the read alone).
  SetDlgItemString(m_pOwner, m_nId, out.text);
  // The limits' byte offsets go back to character indices for the toolkit.
  if (!m_bInit)
    host->SetSelection(m_nId, ByteToChar(out.text, out.nSelStart),
                       ByteToChar(out.text, out.nSelEnd));
  // The accepted text becomes the baseline that the next change is checked and rolled back
  // against.
  m_strPrev = out.text;
  m_bInChange = false;
}

void cCheckBox::Init(cDlg* dialog, int id, std::int32_t* value) {
  cCtrl::Init(dialog, id);
  m_pValue = value;
}

void cCheckBox::UpdateControl() {
  if (m_pValue && m_pOwner && m_pOwner->Host()) m_pOwner->Host()->SetCheck(m_nId, *m_pValue);
}

void cCheckBox::StoreControl() {
  if (!m_pValue || !m_pOwner || !m_pOwner->Host() || m_pOwner->m_bUpdating) return;
  *m_pValue = m_pOwner->Host()->Check(m_nId);
}

void cRadioButton::Init(cDlg* dialog, int id, std::int32_t* value, std::int32_t standsFor) {
  cCtrl::Init(dialog, id);
  m_pValue = value;
  m_nStandsFor = standsFor;
}

void cRadioButton::UpdateControl() {
  if (m_pValue && m_pOwner && m_pOwner->Host())
    m_pOwner->Host()->SetCheck(m_nId, *m_pValue == m_nStandsFor);
}

void cRadioButton::StoreControl() {
  if (!m_pValue || !m_pOwner || !m_pOwner->Host() || m_pOwner->m_bUpdating) return;
  // Only a checked button writes, so radios that share one variable leave it at the checked one's
  // m_nStandsFor.
  if (m_pOwner->Host()->Check(m_nId)) *m_pValue = m_nStandsFor;
}

int cHook::Set(HWND window, int flag) {
  m_hWnd = window;
  // OnInitDialog passes the dialog's m_bModeless as the flag.
  m_bFlag = flag;
  return 1;
}

bool cHook::FilterKey(int key) {
  // Space, the four arrows from VK_LEFT to VK_DOWN, Delete, and F1 to F8.
  return key == VK_SPACE || (key >= VK_LEFT && key <= VK_DOWN) || key == VK_DELETE ||
         (key >= VK_F1 && key <= VK_F8);
}

std::uint32_t cHook::HookKey(int key, bool release, bool composing) {
  // On a release, letting go of Control clears m_bControl. With m_bFlag set and Control still
  // held, nothing is delivered.
  if (release) {
    if (key == VK_CONTROL) m_bControl = 0;
    return m_bFlag && m_bControl ? 0u : static_cast<std::uint32_t>(WM_KEYUP);
  }
  if (key == VK_RETURN && composing) return 0;  // Enter confirms the composition
  if (key == VK_TAB) return 0;
  // Filtered keys outside a composition go to the dialog as WM_HOOKKEY; with m_bFlag set, Control
  // presses and keys pressed while Control is down return 0.
  if (FilterKey(key) && !composing) return WM_HOOKKEY;
  if (key == VK_CONTROL) m_bControl = 1;
  return m_bFlag && m_bControl ? 0u : static_cast<std::uint32_t>(WM_KEYDOWN);
}

void cHook::Unhook() {}

cDlg::~cDlg() { m_Controls.clear(); }

void cDlg::Attach(int resourceId, cWnd* owner, cWndList* list) {
  m_pOwnerWnd = owner;
  Bind(resourceId, owner ? owner->m_hWnd : nullptr, list);
}

int cDlg::DoModal(int flags) {
  // A dialog that is already running is not entered again; the call returns 0.
  if (m_pHost) return 0;
  // With no host yet, Close only resets the end code and the control list.
  Close(0);
  m_bModeless = 0;
  m_nRunFlags = flags;
  // Without a display the dialog answers as if it had been closed.
  if (!platform::StartDialogToolkit()) return 0;
  // The host lives only in this frame, so m_pHost and m_hWnd are cleared before returning and
  // Host() is null afterwards.
  platform::cHostDialog host(platform::Cp932ToUtf8(m_strTitle), m_rcRequest.Width(),
                             m_rcRequest.Height());
  m_pHost = &host;
  m_hWnd = &host;
  BuildLayout(host);
  if (m_bPointerOver) host.HoldPointerOn(m_nPointerControl);
  platform::sDialogEvents events;
  events.command = [this](int id, std::uint32_t notification) {
    // The notification is packed into the high 16 bits and the id into the low 16: id 1000 with
    // EN_UPDATE (0x400) gives 0x040003E8, and OnCommand splits it again.
    DlgProc(m_hWnd, WM_COMMAND, (static_cast<std::uintptr_t>(notification) << 16) | (id & 0xFFFF),
            0);
  };
  events.close = [this] { DlgProc(m_hWnd, WM_CLOSE, 0, 0); };
  events.key = [this](int key, bool release, bool composing) {
    // Key 0x08 sets m_bBackspaceDown on press and clears it on release; ApplyEditLimits reads this
    // flag.
    if (key == 0x08) m_bBackspaceDown = !release;
    const std::uint32_t message = m_Hook.HookKey(key, release, composing);
    if (message) DlgProc(m_hWnd, message, static_cast<std::uintptr_t>(key), 0);
  };
  // WM_INITDIALOG is handled before the loop starts. If Close ran during it, the loop is skipped
  // and the code given to Close is returned.
  DlgProc(m_hWnd, WM_INITDIALOG, 0, 0);
  int code = m_nEndCode;
  if (!m_bClosedDuringInit) code = host.RunModal(events);
  m_bClosedDuringInit = false;
  m_Controls.clear();
  m_pHost = nullptr;
  m_hWnd = nullptr;
  return code;
}

std::intptr_t cDlg::DlgProc(HWND hwnd, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  // DefWndProc runs first for every message. WM_DESTROY and WM_CLOSE always answer 1, and WM_CLOSE
  // also ends the dialog with 0.
  const int r = DefWndProc(hwnd, message, wParam, lParam);
  if (message == WM_DESTROY) return 1;
  if (message == WM_CLOSE) {
    Close(0);
    return 1;
  }
  return r ? 1 : 0;
}

int cDlg::DefWndProc(HWND hwnd, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) {
  const int r = cWnd::DefWndProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NOTIFY:
      // The first control whose OnNotify returns nonzero takes the notification; the rest do not
      // see it.
      for (auto& control : m_Controls)
        if (control->OnNotify(wParam, lParam)) break;
      break;
    case WM_KEYDOWN:
      for (auto& control : m_Controls)
        control->OnKey(static_cast<int>(wParam), lParam, m_Hook.m_bControl);
      break;
    case WM_INITDIALOG:
      OnInitDialog(wParam, lParam);
      break;
    case WM_HOOKKEY:
      // A hooked key is sent again as WM_KEYDOWN, so it reaches every control's OnKey the same way
      // as other keys.
      DlgProc(hwnd, WM_KEYDOWN, wParam, lParam);
      break;
  }
  return r;
}

void cDlg::OnInitDialog(std::uintptr_t, std::intptr_t) {
  // The list is emptied first; only controls added after this call belong to this run.
  m_Controls.clear();
  RefreshStyle();
  Place();
  if (!m_Hook.Set(m_hWnd, m_bModeless)) ErrBox("KeyboardHookに失敗!");
  GetCursorClient(0, 7);
  m_MouseAtInit = m_Mouse;
  // A zero requested width keeps the layout's own size.
  if (m_rcRequest.Width() != 0) SetClientSize(m_rcRequest.Width(), m_rcRequest.Height());
}

int cDlg::OnCommand(std::uintptr_t wParam, std::intptr_t) {
  const int id = static_cast<int>(wParam & 0xFFFF);
  const std::uint32_t notification = static_cast<std::uint32_t>((wParam >> 16) & 0xFFFF);
  for (auto& control : m_Controls) {
    if (control->m_nId != id) continue;
    // Only edit controls react, and only to EN_UPDATE; every control with a matching id gets the
    // call.
    if (control->m_nKind == CTRL_EDIT && notification == EN_UPDATE) control->OnChange();
  }
  return 0;
}

void cDlg::UpdateControls() {
  m_bUpdating = 1;
  for (auto& control : m_Controls) control->UpdateControl();
  m_bUpdating = 0;
}

void cDlg::StoreControls() {
  for (auto& control : m_Controls) control->StoreControl();
}

void cDlg::Close(int code) {
  // Emptying the list here means a StoreControls call made after Close stores nothing.
  m_nEndCode = code;
  m_Controls.clear();
  if (m_pHost) {
    // A running loop is ended with the code; before the loop starts, the flag tells DoModal to
    // skip it.
    if (m_pHost->Running())
      m_pHost->End(code);
    else
      m_bClosedDuringInit = true;
  }
}

void cDlg::MovePointerOver(int x, int y, int dx, int dy, int id) {
  // The result and id are kept for DoModal, which holds the pointer on that control once the host
  // exists.
  m_bPointerOver = platform::MovePointerIntoDialog(x, y, dx, dy);
  m_nPointerControl = id;
}

bool cDlg::HostWindowRect(cRect& outer) const {
  int x, y, w, h;
  if (!m_pHost || !m_pHost->WindowRect(x, y, w, h)) return false;
  // Position and size become left, top, right and bottom: x 10, y 20, w 300, h 200 gives {10, 20,
  // 310, 220}.
  outer = cRect{x, y, x + w, y + h};
  return true;
}

void cDlg::HostMove(int x, int y, int, int) {
  // Only the position is passed on; the width and height are ignored.
  if (m_pHost) m_pHost->Move(x, y);
}

cCheckBox* FindControl(const std::vector<cCheckBox*>& list, int id) {
  // The id is compared cut to 16 bits, and null entries are skipped.
  for (cCheckBox* box : list)
    if (box && box->m_nId == static_cast<std::uint16_t>(id)) return box;
  ErrBoxDebugF("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(id & 0xFFFF));
  PostErrorCloseToMainWindow();
  return nullptr;
}
