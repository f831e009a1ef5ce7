/*
 * Messages shown during play: text windows, icons and extra-life signs. Each is a cMessage that
 * Init builds and Update then drives once a frame. Update counts its timer, re-expands and redraws
 * text that changes, places it on the screen or near a character, and draws it. A text message
 * owns one surface of the global message list, made by LoadBitmap and given back by RemoveSurface.
 * Its text may carry #codes that ExpandMessageCodes replaces with variable values. Update answers
 * 1 when the message is done, after releasing the surface of a text message.
 */
#include "play/message.h"

#include <cstdint>
#include <iterator>

#include "foundation/play_math.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/surface_create.h"
#include "media/surface_list.h"
#include "objects/chara.h"
#include "objects/chara_base.h"
#include "objects/hero.h"
#include "play/anchor.h"
#include "play/play_graphics.h"
#include "play/play_scene.h"
#include "project/play_data.h"
#include "project/system_bitmaps.h"

namespace {

constexpr int kMessageFont = 1;
constexpr int kAccessorySheet = 49;  // "bmp\Accessory.bmp": the extra-life sign at (0, 48)
// Highest variable number a #code may name; a larger number leaves the code as written.
constexpr int kMaxVariable = 1000;

cFont& MessageFont() { return g_Font[kMessageFont]; }

// The replacement of a code: |v| right-aligned in width places (at least its digits), leading
// zeros blank unless zeros is set (never the last place), then the sign.
std::string FormatCode(std::int32_t v, int width, bool zeros, bool plus) {
  // The magnitude is taken in 64 bits so that INT32_MIN, whose negation does not fit in 32 bits,
  // still yields its digits.
  std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v))
                                  : static_cast<std::uint64_t>(v);
  std::string digits;
  // The do-while gives value 0 the single digit 0.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  // A width of 0, or one narrower than the digits, means no padding: v = 1234 with width 2 gives 4
  // places.
  const int places = width != 0 && width >= static_cast<int>(digits.size())
                         ? width
                         : static_cast<int>(digits.size());
  // Example: v = -7, width 4, zeros set turns "7" into "0007" here and "-0007" below; without
  // zeros it is "-   7", the sign before the blanks.
  digits.insert(0, static_cast<std::size_t>(places) - digits.size(), zeros ? '0' : ' ');
  if (v < 0) return "-" + digits;
  // The plus flag signs zero too: v = 0 gives "+0".
  if (plus) return "+" + digits;
  return digits;
}

// The value of variable n (1 to 1000) of the common (C) or stage (S) set; false when the
// stage set is asked for outside a stage.
bool ReadVariable(bool common, int n, std::int32_t& value) {
  // Common wins when a code names both sets.
  if (common) {
    value = g_PlayData.m_CommonVar[n];
    return true;
  }
  if (!g_pPlayScene) return false;
  value = g_pPlayScene->m_StageVar[n];
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The list position of a surface of the message list, or the list's size.
int MessageSurfacePosition(const DDSURFACEDATA* surface) {
  // Compares addresses along the list, so a null or unknown pointer yields the size, which
  // LoadBitmap treats as an append at the end.
  int position = 0;
  for (const DDSURFACEDATA& s : g_MessageSurfaces) {
    if (&s == surface) return position;
    ++position;
  }
  return position;
}

}  // namespace

// Copies text into out, replacing each well-formed #code by the value of the variable it names. A
// code is # followed by any mix, in any order, of digits (the variable number), C or S (the set),
// _ then digits (the width), Z (zero padding) and P (plus sign). The first other character ends
// it, and an optional '.' after it is swallowed. Example: "#C12_4Z." with common variable 12 at -7
// becomes "-0007".
void ExpandMessageCodes(std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // A lead byte takes the next byte with it, whatever it is.
    if (IsDbcsLead(static_cast<unsigned char>(text[i])) && i + 1 < n) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (text[i] != '#') {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i + 1;
    int number = 0, width = 0;
    bool hasNumber = false, tooLarge = false, common = false, stage = false;
    bool underscore = false, zeros = false, plus = false;
    for (; end < n; ++end) {
      const char c = text[end];
      if (IsDigit(c)) {
        // Every digit after an underscore replaces the width, so "_12" gives width 2.
        if (underscore) {
          width = c - '0';
        } else {
          hasNumber = true;
          // Past 1000 the number names no variable: it stops counting.
          if (!tooLarge) number = number * 10 + (c - '0');
          if (number > kMaxVariable) tooLarge = true;
        }
      } else if (c == 'C' || c == 'c') {
        common = true;
      } else if (c == 'S' || c == 's') {
        stage = true;
      } else if (c == '_') {
        underscore = true;
      } else if (c == 'Z' || c == 'z') {
        zeros = true;
      } else if (c == 'P' || c == 'p') {
        plus = true;
      } else {
        break;
      }
    }
    // The dot lets a code be followed by a digit or a code letter: "#C5.0" is variable 5 followed
    // by "0".
    if (end < n && text[end] == '.') ++end;
    std::int32_t value = 0;
    // A code with no set, no number, number 0 or above 1000, or the stage set outside a stage is
    // kept verbatim, dot included.
    if (hasNumber && !tooLarge && number >= 1 && (common || stage) &&
        ReadVariable(common, number, value)) {
      out += FormatCode(value, width, zeros, plus);
    } else {
      out.append(text, i, end - i);
    }
    i = end;
  }
  text = std::move(out);
}

void MeasureMessageText(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  MessageFont().Measure(&w, &h, text.c_str());
  // One extra pixel on each side, matching the draw at (1, 1) in DrawText.
  width = w + 2;
  height = h + 2;
}

// Passes keepSurface 0, so a text message always makes a new surface.
cMessage::cMessage(int kind, const char* text, int iconKind, int iconIndex, int iconCell,
                   int posMode, int blockX, int blockY, int dotX, int dotY, int keepOnScreen,
                   int fixed, int timerMode, int count, int countWhileStopped, int objNo,
                   int continued, int expand, int refresh, int refreshInterval, int box,
                   int hasId, int id) {
  Init(kind, text, iconKind, iconIndex, iconCell, posMode, blockX, blockY, dotX, dotY,
       keepOnScreen, fixed, timerMode, count, countWhileStopped, objNo, continued, expand, refresh,
       refreshInterval, box, hasId, id, 0);
}

void cMessage::Init(int kind, const char* text, int iconKind, int iconIndex, int iconCell,
                    int posMode, int blockX, int blockY, int dotX, int dotY, int keepOnScreen,
                    int fixed, int timerMode, int count, int countWhileStopped, int objNo,
                    int continued, int expand, int refresh, int refreshInterval, int box,
                    int hasId, int id, int keepSurface) {
  m_nKind = kind;
  // A null text leaves both strings as they were. m_strSource keeps the unexpanded text that
  // Update re-expands on refresh.
  if (text) {
    m_strText = text;
    m_strSource = text;
  }
  m_nIconKind = iconKind;
  m_nIconIndex = iconIndex;
  m_nIconCell = iconCell;
  m_nPosMode = posMode;
  m_nBlockX = blockX;
  m_nBlockY = blockY;
  m_nDotX = dotX;
  m_nDotY = dotY;
  m_bKeepOnScreen = keepOnScreen;
  m_bFixed = fixed;
  m_nTimerMode = timerMode;
  m_nCount = count;
  m_bCountWhileStopped = countWhileStopped;
  m_nObjNo = objNo;
  m_bExpand = expand;
  m_bRefresh = refresh;
  m_nRefreshInterval = refreshInterval;
  m_bBox = box;
  m_bHasId = hasId;
  m_nId = id;
  m_bPlaced = 0;
  // m_dZoom counts the frames of the opening box in Update.
  m_dZoom = 0;
  if (m_bExpand) ExpandMessageCodes(m_strText);
  if (kind == MESSAGE_TEXT) {
    MeasureMessageText(m_strText, m_nWidth, m_nHeight);
  } else if (kind == MESSAGE_ICON || kind == MESSAGE_EXTRA_LIFE) {
    m_nWidth = 16;
    m_nHeight = 16;
  }
  // A key-wait window that does not follow another one opens with its box growing.
  m_bZoomIn = timerMode == 0 && continued == 0;
  if (kind == MESSAGE_TEXT) {
    // With keepSurface set and a surface present, that surface is reused as it is and only
    // redrawn; otherwise a new one is appended at the end of the message list.
    if (!keepSurface || !m_pSurface) LoadBitmap(static_cast<int>(g_MessageSurfaces.size()));
    DrawText(m_pSurface);
  } else {
    // Icons and extra-life signs draw from other sheets and own no surface.
    m_pSurface = nullptr;
    m_pBmpInfo = nullptr;
  }
}

void cMessage::LoadBitmap(int position) {
  const int size = static_cast<int>(g_MessageSurfaces.size());
  // An out-of-range position, such as the size that MessageSurfacePosition returns for an unknown
  // surface, appends at the end.
  if (position < 0 || position > size) position = size;
  const bool made = DDInsertSurface(g_MessageSurfaces, g_MessageBmpInfo, position, m_nWidth,
                                    m_nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0);
  m_pSurface = &*std::next(g_MessageSurfaces.begin(), position);
  // m_pBmpInfo stays null when the info list has no element at that position.
  m_pBmpInfo = position < static_cast<int>(g_MessageBmpInfo.size())
                   ? &*std::next(g_MessageBmpInfo.begin(), position)
                   : nullptr;
  // Without its surface the message draws nothing; the program closes.
  if (!made) PostErrorCloseToMainWindow();
}

void cMessage::DrawText(DDSURFACEDATA* surface) {
  if (!surface) return;
  // A boxed message lets DrawWidth paint the surface; a plain one is first cleared to 0 so earlier
  // glyphs do not remain.
  if (m_bBox) {
    MessageFont().DrawWidth(surface, 1, 1, 0, 0, m_strText.c_str(), 0);
  } else {
    DDClear(surface, 0);
    MessageFont().Draw(surface, 1, 1, m_strText.c_str());
  }
}

void cMessage::RemoveSurface() {
  // Nulling both pointers makes a second call do nothing and makes Update skip the text blit.
  if (m_pSurface) DDRemoveSurface(g_MessageSurfaces, g_MessageBmpInfo, m_pSurface);
  m_pSurface = nullptr;
  m_pBmpInfo = nullptr;
}

int cMessage::Update(DDSURFACEDATA* target, int stopped) {
  const bool text = m_nKind == MESSAGE_TEXT;
  // Timer mode 2 counts down once a call while play runs, and also while stopped when
  // m_bCountWhileStopped is set. A count of 30 is drawn on 30 calls, and the 31st call takes it to
  // -1 and ends the message.
  if (m_nTimerMode == 2 && (!stopped || m_bCountWhileStopped)) {
    m_nCount = SubWrap32(m_nCount, 1);
    if (m_nCount < 0) {
      if (text) RemoveSurface();
      return 1;
    }
  }

  const std::int64_t frame = g_pPlayScene ? g_pPlayScene->m_nFrame : 0;
  // Refresh re-expands m_strSource every m_nRefreshInterval frames, e.g. at frames 0, 30 and 60
  // for interval 30; without a scene the frame is 0 and every call refreshes.
  if (text && m_bExpand && m_bRefresh && m_nRefreshInterval != 0 &&
      frame % m_nRefreshInterval == 0) {
    std::string shown = m_strSource;
    ExpandMessageCodes(shown);
    if (shown != m_strText) {
      m_strText = std::move(shown);
      int w = 0, h = 0;
      MeasureMessageText(m_strText, w, h);
      // A new surface is made only when the size changes or none exists.
      if (w != m_nWidth || h != m_nHeight || !m_pSurface) {
        m_nWidth = w;
        m_nHeight = h;
        // Taken before RemoveSurface nulls m_pSurface, so the new surface goes back at the old
        // position and the list keeps its order; a null pointer gives the list size, and so an
        // append.
        const int position = MessageSurfacePosition(m_pSurface);
        RemoveSurface();
        LoadBitmap(position);
      }
      DrawText(m_pSurface);
    }
  }

  const sScroll scroll = CurrentScroll();
  const std::int64_t w = m_nWidth, h = m_nHeight;
  // A mode outside the table places the message like mode 0.
  const int mode = m_nPosMode >= MSGPOS_SCREEN_CENTRE && m_nPosMode <= MSGPOS_MAP_BLOCK
                       ? m_nPosMode
                       : MSGPOS_SCREEN_CENTRE;
  int x = 0, y = 0;
  bool unplaced = false;  // an icon whose object is gone before it was ever placed
  const bool screenPlace = mode == MSGPOS_SCREEN_CENTRE || mode == MSGPOS_SCREEN_BLOCK;
  if (screenPlace || mode == MSGPOS_MAP_BLOCK) {
    const int place = mode == MSGPOS_SCREEN_CENTRE  ? PLACE_CENTRE
                      : mode == MSGPOS_SCREEN_BLOCK ? PLACE_SCREEN_BLOCK
                                                    : PLACE_MAP_BLOCK;
    PlaceOnScreen(place, {m_nBlockX, m_nBlockY, m_nDotX, m_nDotY, m_nWidth, m_nHeight}, scroll, x, y);
  } else {
    const cCharaBase* object = FindCharaByNumber(m_nObjNo);
    // A text message tied to a character ends with it; an icon is kept.
    if (!object && text) {
      RemoveSurface();
      return 1;
    }
    unplaced = !object && !m_bPlaced;
    if (object) {
      // The object's screen left and top: its position minus the truncated scroll, less the cell's
      // offsets.
      const double sx = TruncToInt32(scroll.x), sy = TruncToInt32(scroll.y);
      const sDrawRect& cell = object->m_Rect;
      const std::int64_t left = static_cast<std::int64_t>(TruncToInt32(object->m_dX - sx)) -
                                cell.m_nOffsetX;
      const std::int64_t top = static_cast<std::int64_t>(TruncToInt32(object->m_dY - sy)) -
                               cell.m_nOffsetY;
      // Centred on the cell: a 32-wide cell at left 200 and a 100-wide message give x = 200 + 16 -
      // 50 = 166, plus dotX.
      x = Wrap32(left + (cell.m_nWidth >> 1) - (w >> 1) + m_nDotX);
      const int place = (mode - 1) % 3;  // 0 above, 1 below, 2 on the cell
      // With top 100, message height 18 and a 32-high cell: above gives y 82, below 133, and on
      // the cell 100 + 16 - 9 = 107, each plus dotY.
      if (place == 0)
        y = Wrap32(top - h + m_nDotY);
      else if (place == 1)
        y = Wrap32(top + cell.m_nHeight + 1 + m_nDotY);
      else
        y = Wrap32(top + (cell.m_nHeight >> 1) - (h >> 1) + m_nDotY);
    }
  }
  // Such an icon is neither drawn nor removed; its timer still runs.
  if (unplaced) return 0;
  // (An icon whose object has gone stays where it was placed: icons are fixed.)
  sAnchor{m_bPlaced, m_nPlacedX, m_nPlacedY}.Hold(screenPlace, m_bFixed, x, y, scroll);

  // Keeps the message inside a 640 by 480 screen with its top at y 20 or lower: w 100 at x 545
  // reaches 645, so x becomes 540.
  if (m_bKeepOnScreen) {
    if (x < 0)
      x = 0;
    else if (x + w >= 639)
      x = Wrap32(640 - w);
    if (y < 20)
      y = 20;
    else if (y + h >= 479)
      y = Wrap32(480 - h);
  }

  switch (m_nKind) {
    case MESSAGE_TEXT: {
      if (!m_pSurface || !target) break;
      // A surface flagged lost is drawn again from m_strText and the flag cleared before the blit.
      if (m_pSurface->bLost) {
        DrawText(m_pSurface);
        m_pSurface->bLost = 0;
      }
      if (m_strText.empty()) break;
      // The opening lasts 9 frames: m_dZoom 1 to 9 draws only a box scaled by a tenth per frame
      // about the message centre, e.g. w 100 at zoom 5 is 50 wide at x + 25. Plain messages show
      // nothing then, and from zoom 10 on the text is blitted.
      if (m_bZoomIn) {
        m_dZoom += 1.0;
        const double s = m_dZoom * 0.1;
        if (m_dZoom < 10) {
          if (m_bBox)
            MessageFont().DrawBox(target, TruncToInt32(x + (w >> 1) - (w >> 1) * s),
                                  TruncToInt32(y + (h >> 1) - (h >> 1) * s),
                                  TruncToInt32(w * s), TruncToInt32(h * s));
          break;
        }
      }
      DDBlt(target, x, y, m_nWidth, m_nHeight, m_pSurface, 0, 0, DDBLT_KEY);
      break;
    }
    // Icons and extra-life signs rise as the count falls: y moves up by (30 - count) / 4, 0 at
    // count 30 and 7 pixels at count 2.
    case MESSAGE_ICON:
      if (target)
        DrawGraphicIcon(target, x, Wrap32(y - static_cast<std::int64_t>(SubWrap32(30, m_nCount) >> 2)),
                        m_nIconKind, m_nIconIndex, m_nIconCell);
      break;
    case MESSAGE_EXTRA_LIFE:
      if (target)
        DDBlt(target, x, Wrap32(y - static_cast<std::int64_t>(SubWrap32(30, m_nCount) >> 2)), 16,
              16, &g_SystemSurface[kAccessorySheet], 0, 48, DDBLT_KEY);
      break;
    default:
      break;
  }
  return 0;
}

// Adds a 16x16 icon above the hero, found by its number, for 30 frames (fixed, timer mode 2, count
// 30). It gets no opening zoom because the timer mode is not 0, and nothing is added outside a
// play scene.
void cHero::AddTextObject(int iconKind, int iconIndex, int iconCell) {
  if (!g_pPlayScene) return;
  g_pPlayScene->m_MessageList.emplace_back(MESSAGE_ICON, "", iconKind, iconIndex, iconCell,
                                           MSGPOS_ABOVE_HERO, 0, 0, 0, 0, 0, 1, 2, 30, 0,
                                           m_nNumber, 0, 0, 0, 0, 0, 0, 0);
}
