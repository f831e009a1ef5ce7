/*
 * Turns each frame's keyboard and joystick readings into an input state per player and keeps the
 * past of that state. PollFrameInput picks the fixed layout (PollDefaultKeys) or the loaded
 * bindings (PollKeyConfig) by g_KeyConfig.m_bUseBinds. Either one fills the direction bits, a
 * keypad-style direction number with 5 as neutral, and the button bits. RecordRing and
 * UpdateHistories store those words as runs of equal frames, which GetPast and the histories read
 * back. ApplyKeyRepeat and LatchButtons rewrite the words to thin out held directions and to
 * report a button press only once.
 */
#include "play/input.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/play_math.h"
#include "platform/host_file.h"
#include "platform/input.h"

// Starts with one state; GetInput falls back to element 0 for any number out of range.
cVector<cInputState> g_Inputs(1);
cKeyConfig g_KeyConfig;

namespace {

// A stick coordinate at or below kStickLow counts as left or up, one at or above kStickHigh as
// right or down, and anything between reads as centred.
constexpr std::int32_t kStickLow = 10000;
constexpr std::int32_t kStickHigh = 55535;

// The direction tests, then the button tests: {value, bit mode}.
struct sTest {
  int value;
  // 0 tests word == value; 1 tests that word shares a bit with value, so {15, 1} holds while any
  // direction bit is down.
  int bitMode;
};
constexpr sTest kDirTests[kDirectionTests] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {8, 0},
                                              {5, 0}, {9, 0}, {6, 0}, {10, 0}, {15, 1}};
// The first entry holds while no button is down; each later one follows a single button bit, from
// 1 up to 128.
constexpr sTest kButtonTestTable[kButtonTests] = {{0, 0},  {1, 1},  {2, 1},  {4, 1},  {8, 1},
                                                  {16, 1}, {32, 1}, {64, 1}, {128, 1}};

// Run counters stop at the largest int32 instead of wrapping.
void CountFrame(std::int32_t& frames) {
  if (frames < INT_MAX) ++frames;
}

// An int16 code or mask widened as the system's 32-bit button word is tested against it.
std::uint32_t Widen(std::int16_t code) {
  // The cast keeps the sign, so a code of -1 widens to 0xFFFFFFFF and matches every button bit.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(code));
}

// The number starts at 5, becomes 4 or 6 along x, then drops or rises by 3 along y: left with up
// gives 4 - 3 = 1, and right with down gives 6 + 3 = 9.
void ReadStick(const sJoyInfo& info, std::int32_t& number, std::int16_t& word) {
  number = 5;
  word = 0;
  if (info.dwXpos <= static_cast<std::uint32_t>(kStickLow)) {
    number = 4;
    word = KEY_LEFT;
  } else if (info.dwXpos >= static_cast<std::uint32_t>(kStickHigh)) {
    number = 6;
    word = KEY_RIGHT;
  }
  if (info.dwYpos <= static_cast<std::uint32_t>(kStickLow)) {
    number -= 3;
    word |= KEY_UP;
  } else if (info.dwYpos >= static_cast<std::uint32_t>(kStickHigh)) {
    number += 3;
    word |= KEY_DOWN;
  }
}

bool JoystickAt(int number, sJoyInfo& info) {
  platform::sJoystickState state;
  // On a failed read, info is left as it was and the caller must not use it.
  if (!platform::ReadJoystick(number, state)) return false;
  info.dwXpos = state.dwXpos;
  info.dwYpos = state.dwYpos;
  info.dwButtons = state.dwButtons;
  return true;
}

}  // namespace

void cInputState::Init() {
  // m_nDirection is set to 0 here, not to the neutral 5 that ClearDirections sets.
  m_wDirection = m_wButton = m_wPrevDirections = 0;
  ClearRings();
  ClearHistories();
  m_nDirection = 0;
  m_nRepeatH = m_nRepeatV = m_nRepeatDelay = m_nRepeatInterval = 0;
  m_bLatch = 0;
  // While every mask is 0, no joystick button maps to a button bit; SetDefaultJoyButtons gives bit
  // i to button i.
  for (auto& mask : m_JoyButtonMask) mask = 0;
  m_bJoyOk = 0;
  m_nJoyRetry = 0;
}

void cInputState::ClearRings() {
  for (auto& e : m_DirRing) e = sInputRingEntry{};
  for (auto& e : m_ButtonRing) e = sInputRingEntry{};
  m_nDirRingHead = 0;
  m_nButtonRingHead = 0;
}

void cInputState::ClearHistories() {
  // Each history starts at kHistoryLength default runs, and UpdateHistory keeps it at that length.
  m_DirHistories.assign(kDirectionTests, cVector<sInputRun>(kHistoryLength));
  m_ButtonHistories.assign(kButtonTests, cVector<sInputRun>(kHistoryLength));
}

void cInputState::ClearDirections() {
  m_wDirection = 0;
  m_nDirection = 5;
}

void cInputState::ClearButtons() { m_wButton = 0; }

void cInputState::Reset() {
  ClearRings();
  ClearHistories();
  ClearDirections();
  ClearButtons();
}

void cInputState::SetDefaultJoyButtons() {
  for (int i = 0; i < kButtonCount; ++i) m_JoyButtonMask[i] = static_cast<std::int16_t>(1 << i);
}

void cInputState::SetKeyRepeat(int delay, int interval) {
  m_nRepeatDelay = delay;
  m_nRepeatInterval = interval;
}

// The ok flag and the countdown are one per input state, shared by every joystick number read
// through it. After a failure, the next 2 * a calls return false without reading: a = 60 skips 120
// calls.
bool cInputState::ReadJoystickCounted(int number, int a, sJoyInfo& info) {
  if (!m_bJoyOk && m_nJoyRetry > 0) {
    --m_nJoyRetry;
    return false;
  }
  if (JoystickAt(number, info)) {
    m_bJoyOk = 1;
    return true;
  }
  m_bJoyOk = 0;
  m_nJoyRetry = 2 * a;
  return false;
}

int cInputState::PollDefaultKeys(int joystick, int flags, int a) {
  // With bindings in use, the state is left untouched and 0 tells the caller nothing was polled.
  if (g_KeyConfig.m_bUseBinds) return 0;
  // This poll starts the frame's keys: a key pressed and let go since the last poll counts as
  // down in this frame, for the layout and the frame's other readers alike.
  platform::StartKeyFrame();
  bool joyDirection = false, joyButtons = false;
  sJoyInfo info;
  // Bit 0 of flags takes the joystick, bit 1 the keyboard; the joystick is read, and its retry
  // counted, even when bit 0 is clear.
  if (ReadJoystickCounted(joystick, a, info) && (flags & 1)) {
    ReadStick(info, m_nDirection, m_wDirection);
    // A centred stick leaves the direction to the keyboard below; an off-centre one overrides it.
    joyDirection = m_nDirection != 5;
    m_wButton = 0;
    for (int i = 0; i < kButtonCount; ++i)
      if (info.dwButtons & Widen(m_JoyButtonMask[i])) m_wButton |= static_cast<std::int16_t>(1 << i);
    joyButtons = m_wButton != 0;
  }
  if (flags & 2) {
    using platform::IsKeyDownInFrame;
    if (!joyDirection) {
      m_nDirection = 5;
      m_wDirection = 0;
      // All four are tested: left and right together give both bits and number 5.
      if (IsKeyDownInFrame(platform::VK_LEFT)) m_wDirection |= KEY_LEFT, m_nDirection -= 1;
      if (IsKeyDownInFrame(platform::VK_RIGHT)) m_wDirection |= KEY_RIGHT, m_nDirection += 1;
      if (IsKeyDownInFrame(platform::VK_UP)) m_wDirection |= KEY_UP, m_nDirection -= 3;
      if (IsKeyDownInFrame(platform::VK_DOWN)) m_wDirection |= KEY_DOWN, m_nDirection += 3;
    }
    if (!joyButtons) {
      // Key i sets button bit i, so 'Z' gives 1 and 'F' gives 128.
      static constexpr char kKeys[kButtonCount] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};
      m_wButton = 0;
      for (int i = 0; i < kButtonCount; ++i)
        if (IsKeyDownInFrame(kKeys[i])) m_wButton |= static_cast<std::int16_t>(1 << i);
    }
  }
  return 1;
}

int cInputState::PollKeyConfig(int players, int a) {
  const cKeyConfig& config = g_KeyConfig;
  if (!config.m_bUseBinds) return 0;
  // This poll starts the frame's keys, as the fixed layout's does.
  platform::StartKeyFrame();
  // A damaged file may hold any counts: only the joysticks and bindings that exist are used.
  const int joyCount = std::clamp(config.m_nJoyCount, 0, platform::kJoystickCount);
  const int bindCount = std::clamp(config.m_nBindCount, 0, kKeyBindCount);
  // Joysticks at or beyond joyCount stay unread, so binds naming them never fire.
  bool read[platform::kJoystickCount] = {};
  sJoyInfo infos[platform::kJoystickCount];
  for (int k = 0; k < joyCount; ++k) read[k] = ReadJoystickCounted(k, a, infos[k]);

  auto pressed = [&](int b) {
    const sKeyBind& bind = config.m_Binds[b];
    // A joystick bind fires when its code names a pushed stick direction or shares a bit with the
    // buttons.
    if (bind.nDevice == kKeyboardDevice) return platform::IsKeyDownInFrame(bind.nCode);
    if (bind.nDevice < 0 || bind.nDevice >= joyCount || !read[bind.nDevice]) return false;
    const sJoyInfo& info = infos[bind.nDevice];
    return IsJoyAxisPushed(info, bind.nCode) != 0 || (Widen(bind.nCode) & info.dwButtons) != 0;
  };
  bool down[kKeyBindCount] = {};
  // The four direction binds are always tested, even when bindCount is below 4; the others only
  // below bindCount.
  for (int b = 0; b < kKeyBindCount; ++b) down[b] = (b < 4 || b < bindCount) && pressed(b);
  // The file holds one player's bindings.
  for (int player = 0; player < std::min(players, 1); ++player) {
    // With players at 0 or less, nothing is written and the previous words remain.
    m_wDirection = 0;
    m_nDirection = 5;
    m_wButton = 0;
    // Unlike the fixed layout, left wins over right and up over down, so opposite directions never
    // both appear.
    if (down[0]) m_wDirection |= KEY_LEFT, m_nDirection -= 1;
    else if (down[1]) m_wDirection |= KEY_RIGHT, m_nDirection += 1;
    if (down[2]) m_wDirection |= KEY_UP, m_nDirection -= 3;
    else if (down[3]) m_wDirection |= KEY_DOWN, m_nDirection += 3;
    // Bind 4 + j gives button bit j: a bindCount of 12 fills bits 0 to 7.
    for (int j = 0; j + 4 < bindCount; ++j)
      if (down[4 + j]) m_wButton |= static_cast<std::int16_t>(1 << j);
  }
  return 1;
}

void cInputState::RecordRing() {
  // Each entry is a run of one word held for nFrames frames, and head is the newest run. A new
  // word moves head on and overwrites the oldest run.
  auto record = [](sInputRingEntry* ring, std::int32_t& head, std::int16_t word) {
    sInputRingEntry& newest = ring[head];
    if (newest.wValue == word) {
      CountFrame(newest.nFrames);
    } else {
      head = (head + 1) % kInputRingSize;
      ring[head] = {word, 1};
    }
  };
  record(m_DirRing, m_nDirRingHead, m_wDirection);
  record(m_ButtonRing, m_nButtonRingHead, m_wButton);
}

std::int16_t cInputState::GetPast(int w, int n) const {
  const sInputRingEntry* ring = w == 0 ? m_DirRing : m_ButtonRing;
  // The head is brought back into range even if it had been negative.
  int i = ((w == 0 ? m_nDirRingHead : m_nButtonRingHead) % kInputRingSize + kInputRingSize) %
          kInputRingSize;
  // r counts the frames still to walk back, the current frame included. With a newest run of 3
  // frames of A before 5 of B, n = 2 gives r = 3 and A, while n = 4 gives r = 5, then 2 after
  // stepping back, and B.
  std::int32_t r = AddWrap32(n, 1);  // a sum that wraps
  // Entries never written hold 0 frames and are passed over.
  for (int step = 0; step < kInputRingSize; ++step) {
    if (r > ring[i].nFrames) {
      r -= ring[i].nFrames;
      i = (i + kInputRingSize - 1) % kInputRingSize;
    }
  }
  return ring[i].wValue;
}

void cInputState::UpdateHistory(cVector<sInputRun>& history, int word, int value, int bitMode) {
  // For example, bitMode 1 with value 4 and word 6 gives t = 1; bitMode 0 with the same values
  // gives 0.
  const std::int32_t t = bitMode ? ((word & value) != 0) : (word == value);
  // history[0] is the newest run: a changed result pushes a new run in front and drops the oldest
  // past kHistoryLength.
  if (history.empty() || t != history[0].nState) {
    history.insert(history.begin(), sInputRun{t, 1});
    if (history.size() > static_cast<std::size_t>(kHistoryLength)) history.pop_back();
  } else {
    CountFrame(history[0].nFrames);
  }
}

void cInputState::UpdateHistories() {
  // Each loop stops at the shorter of the test table and the stored histories.
  for (int i = 0; i < kDirectionTests && i < static_cast<int>(m_DirHistories.size()); ++i)
    UpdateHistory(m_DirHistories[i], m_wDirection, kDirTests[i].value, kDirTests[i].bitMode);
  for (int i = 0; i < kButtonTests && i < static_cast<int>(m_ButtonHistories.size()); ++i)
    UpdateHistory(m_ButtonHistories[i], m_wButton, kButtonTestTable[i].value,
                  kButtonTestTable[i].bitMode);
}

int IsJoyAxisPushed(const sJoyInfo& state, std::int32_t code) {
  // Only the low 16 bits of the code are compared; any other code returns 0.
  switch (code & 0xFFFF) {
    case JOY_STICK_LEFT: return state.dwXpos <= static_cast<std::uint32_t>(kStickLow);
    case JOY_STICK_RIGHT: return state.dwXpos >= static_cast<std::uint32_t>(kStickHigh);
    case JOY_STICK_UP: return state.dwYpos <= static_cast<std::uint32_t>(kStickLow);
    case JOY_STICK_DOWN: return state.dwYpos >= static_cast<std::uint32_t>(kStickHigh);
    default: return 0;
  }
}

// Left wins over right here, so left and right together give 4, while the fixed keyboard layout
// gives 5 for them.
int GetDirection(const cInputState& record) {
  int number = 5;
  if (record.m_wDirection & KEY_LEFT) number = 4;
  else if (record.m_wDirection & KEY_RIGHT) number = 6;
  if (record.m_wDirection & KEY_UP) number -= 3;
  else if (record.m_wDirection & KEY_DOWN) number += 3;
  return number;
}

void ApplyKeyRepeat(cInputState& r) {
  // After the shift the low nibble holds this frame's unthinned word and bits 4-7 the last
  // frame's, so the thinning below is never taken for a change.
  r.m_wPrevDirections =
      static_cast<std::int16_t>((static_cast<std::uint16_t>(r.m_wPrevDirections) << 4) |
                                static_cast<std::uint16_t>(r.m_wDirection));
  const int p = (static_cast<std::uint16_t>(r.m_wPrevDirections) >> 4) & 0xF;
  // An interval of 0 would divide by zero; the program always sets 6.
  const std::int32_t interval = r.m_nRepeatInterval > 0 ? r.m_nRepeatInterval : 1;
  auto axis = [&](int bits, std::int32_t& count) {
    // Inside each axis, a held word counts up and passes only from m_nRepeatDelay on at multiples
    // of the interval. With delay 20 and interval 6, a press passes at count 0, then at 24, 30 and
    // 36. Any change resets the count to 0 and passes.
    if ((r.m_wDirection & bits) == (p & bits)) {
      // The add is done unsigned so that a very long hold wraps instead of overflowing a signed
      // int.
      count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
      if (count < r.m_nRepeatDelay || count % interval != 0)
        r.m_wDirection = static_cast<std::int16_t>(r.m_wDirection & ~bits);
    } else {
      count = 0;
    }
  };
  axis(KEY_LEFT | KEY_RIGHT, r.m_nRepeatH);
  axis(KEY_UP | KEY_DOWN, r.m_nRepeatV);
}

void LatchButtons(cInputState& r, int mask) {
  // A mask of 0 means all eight buttons.
  if (mask == 0) mask = 0xFF;
  const int w0 = r.m_wButton;
  for (int i = 0; i < kButtonCount; ++i) {
    const int bit = 1 << i;
    if (!(mask & bit)) continue;
    // While latched, every masked bit is cleared, and the latch is released only once no masked
    // button is down at all. So a press is reported in one frame, hidden while held, and reported
    // again after a full release.
    if (r.m_bLatch == 1) {
      r.m_wButton = static_cast<std::int16_t>(r.m_wButton & ~bit);
    } else if (r.m_wButton & bit) {
      // This press is reported, with every other button down in it.
      r.m_bLatch = 1;
      return;
    }
  }
  if (!(w0 & mask)) r.m_bLatch = 0;
  else r.m_wButton = static_cast<std::int16_t>(r.m_wButton & ~mask);
}

int LoadKeyConfig(const std::string& path, cKeyConfig& config) {
  std::vector<std::uint8_t> bytes;
  // Reads at most sizeof(cKeyConfig) bytes; on failure 0 is returned and config is untouched.
  if (platform::ReadHostFileStart(path, bytes, sizeof(cKeyConfig)) != platform::eReadResult::Ok)
    return 0;
  // A short file fills only its own bytes; the rest keeps what it held.
  if (!bytes.empty()) std::memcpy(&config, bytes.data(), bytes.size());
  return 1;
}

void SetDefaultKeyConfig(cKeyConfig& config) {
  static constexpr std::int16_t kCodes[kKeyBindCount] = {
      platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP, platform::VK_DOWN, 'Z', 'X',
      'C', 'V', 'A', 'S', 'D', 'F'};
  // Every default bind is a keyboard key, and m_bUseBinds stays 0, so the fixed layout keeps being
  // used until it is set.
  for (int i = 0; i < kKeyBindCount; ++i) config.m_Binds[i] = {kKeyboardDevice, kCodes[i], 0};
  config.m_nBindCount = kKeyBindCount;
  config.m_nJoyCount = 1;
  config.m_bUseBinds = 0;
}

// A negative n gives an empty list, and GetInput then returns the default element.
void InitInputs(int n) { g_Inputs.assign(static_cast<std::size_t>(std::max(n, 0)), cInputState()); }

cInputState& GetInput(int number) {
  if (g_Inputs.empty()) return cVector<cInputState>::DefaultElement();
  if (number < 0 || number >= static_cast<int>(g_Inputs.size())) number = 0;
  return g_Inputs[number];
}

void PollFrameInput(cVector<cInputState>& inputs) {
  if (inputs.empty()) return;
  // Only the first state is polled: bindings for one player, or joystick 0 with both flag bits and
  // 120 skipped polls after a failed joystick read.
  if (g_KeyConfig.m_bUseBinds) inputs[0].PollKeyConfig(1, 60);
  else inputs[0].PollDefaultKeys(0, 3, 60);
}
