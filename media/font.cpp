/*
 * Draws text for fonts backed by a platform glyph source, plotting rendered glyph masks into
 * locked surfaces. With a cell width and fast mode, two glyph caches stand in front of that path:
 * one holds single-byte codes at fixed cells, the other holds double-byte codes added on first
 * use. Init sets colour, typeface, id and caches and enters the font in g_FontList, and ResetFonts
 * walks that list after a device reset to redraw the caches. Draw lays text on a cell grid and
 * then stamps icons over the letters it skipped; box, measurement and digit-surface helpers build
 * on these.
 */
#include "media/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "foundation/strings.h"
#include "foundation/text_utils.h"
#include "media/blit.h"
#include "media/bmp_info.h"
#include "media/draw_routines.h"
#include "media/palette.h"
#include "media/surface_create.h"
#include "platform/glyph_source.h"

// The list is made before the fonts, so that it is still there when they leave it at exit.
std::vector<cFont*> g_FontList;
cFont g_Font[3];
DDSURFACEDATA g_FontDigits[3];

namespace {

// The full-width characters every full-width cache starts with.
constexpr const char kCommonFullWidth[] =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱ"
    "ＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさし"
    "すせそ"
    "たちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどば"
    "びぶ"
    "べぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマ"
    "ミムメ"
    "モヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォッャュョ"
    "□■"
    "☆★％＆＜＞：";
constexpr const char kFullWidthSpace[] = "　";
// Given as x or y to DrawBox or DrawWidth, it places the box centred on the box picture.
constexpr int kCentred = 10000;
// Formatted text is cut at this many bytes, as the drawing buffer holds.
constexpr int kFormatBuffer = 256;

// The lead byte goes in the high half of the key, and both bytes are read, so code must hold two.
unsigned CodeKey(const char* code) {
  return (static_cast<unsigned char>(code[0]) << 8) | static_cast<unsigned char>(code[1]);
}

// Icon letters select column c - 'a' of the icon picture.
bool IsIconLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

// The lines of a text; a line feed at the very end opens no further line.
std::vector<std::string_view> SplitLines(const char* text) {
  // Example: "a\n\nb" gives "a", "", "b"; "\n" gives one empty line; a null or empty text gives
  // none.
  std::vector<std::string_view> lines;
  std::string_view rest(text ? text : "");
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

std::string FormatBounded(const char* format, va_list args) {
  char buffer[kFormatBuffer];
  // vsnprintf cuts the text to 255 bytes plus the terminator.
  std::vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
  return buffer;
}

}  // namespace

// ---- glyph cache --------------------------------------------------------------------------

cFastFont::cFastFont(int kind, int cellW, int cellH, int cols, int rows)
    : m_nKind(kind),
      m_nCellW(cellW),
      m_nCellH(cellH),
      m_nCols(std::max(cols, 1)),
      m_nRows(std::max(rows, 1)),
      m_nCapacity(m_nCols * m_nRows) {}

cFastFont::~cFastFont() { DDReleaseSurface(&m_Surface); }

// Cells are checked before the surface, cols * cellW by rows * cellH, is asked for.
bool cFastFont::Create() {
  // Cells larger than any screen would make a surface size beyond int.
  if (m_nCellW <= 0 || m_nCellH <= 0 || m_nCellW > 4096 || m_nCellH > 4096) return false;
  m_Surface.szName = m_nKind == 0 ? "FastFont::Half" : "FastFont::FullAdd";
  return DDCreateSurface(&m_Surface, m_nCellW * m_nCols, m_nCellH * m_nRows, 1, 0,
                         DTMEMORYTYPE_VIDEO_RT, 0, 0);
}

// Cells fill row by row: with 32 columns and cells 24 high, the 33rd code (index 32) goes to x 0,
// y 24. A full cache refuses the code.
bool cFastFont::AddChar(const char* code) {
  if (m_nCount >= m_nCapacity) return false;
  sEntry e{};
  e.code[0] = static_cast<unsigned char>(code[0]);
  e.code[1] = static_cast<unsigned char>(code[1]);
  e.index = m_nCount;
  e.x = (m_nCount % m_nCols) * m_nCellW;
  e.y = (m_nCount / m_nCols) * m_nCellH;
  m_Entries.push_back(e);
  m_Cells.emplace(CodeKey(code), m_nCount);  // a repeated code keeps its first cell
  ++m_nCount;
  return true;
}

int cFastFont::Find(const char* code) const {
  const auto it = m_Cells.find(CodeKey(code));
  return it == m_Cells.end() ? -1 : it->second;
}

void cFastFont::DrawIndex(DDSURFACEDATA* target, int x, int y, int index, int flags) {
  index &= 0xFF;
  DDBlt(target, x, y, m_nCellW, m_nCellH, &m_Surface, (index % m_nCols) * m_nCellW,
        (index / m_nCols) * m_nCellH, flags);
}

// Entries are pushed in cell order, so the cell from Find also indexes m_Entries.
bool cFastFont::DrawChar(DDSURFACEDATA* target, int x, int y, const char* code, int flags) {
  const int cell = Find(code);
  if (cell < 0) return false;
  const sEntry& e = m_Entries[cell];
  DDBlt(target, x, y, m_nCellW, m_nCellH, &m_Surface, e.x, e.y, flags);
  return true;
}

// ---- font ---------------------------------------------------------------------------------

cFont::cFont() = default;

// Leaving the list keeps ResetFonts from reaching a destroyed font.
cFont::~cFont() {
  g_FontList.erase(std::remove(g_FontList.begin(), g_FontList.end(), this), g_FontList.end());
}

// A colour number outside 0..255 falls back to entry 0.
void cFont::Init(const char* face, int charW, int charH, int cellW, int pitch, int colorNo,
                 DDSURFACEDATA* boxPic, int frame, int frameColor, DDSURFACEDATA* iconPic,
                 int fastMode) {
  m_pFace = face;
  m_nCharW = charW;
  m_nCharH = charH;
  m_nCellW = std::max(cellW, 0);
  m_nPitch = pitch;
  m_nColorNo = colorNo >= 0 && colorNo <= 255 ? colorNo : 0;
  m_pBoxPic = boxPic;
  m_nFrame = frame;
  m_nFrameColor = frameColor;
  m_pIconPic = iconPic;
  m_bIcons = iconPic != nullptr;
  m_nFastMode = fastMode;
  // At depth 0 the colour set by an earlier Init is kept.
  if (g_nBpp != 0) {
    const PALETTEENTRY& e = g_WorkPalette[m_nColorNo];
    if (lpDTCon) {
      // The Direct3D mode keeps opaque 0xAARRGGBB; the DirectDraw mode keeps red in the low byte,
      // which PlotText swaps back.
      m_dwColor = 0xFF000000u | (e.peRed << 16) | (e.peGreen << 8) | e.peBlue;
    } else {
      int r = e.peRed, g = e.peGreen, b = e.peBlue;
      // The 16-bit work palette holds channel units: the text colour wants 8-bit ones.
      if (g_nBpp == 16) {
        const DDPIXELLAYOUT& l = g_PixelLayout;
        // With nMaxR 31, red 31 becomes 255 and 16 becomes 131.
        r = l.nMaxR ? r * 255 / l.nMaxR : 0;
        g = l.nMaxG ? g * 255 / l.nMaxG : 0;
        b = l.nMaxB ? b * 255 / l.nMaxB : 0;
      }
      m_dwColor = static_cast<std::uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
    }
  }
  m_pGlyphs = platform::OpenGlyphFace(face, charH, charW);
  // A missing typeface is only logged: the font is still listed, and PlotText then draws nothing.
  if (!m_pGlyphs)
    ErrLogF("cFont::Init : no typeface for \"%s\" at height %d", face ? face : "", charH);
  if (lpDTCon)
    m_nId = lpDTCon->dwFontId++;
  else if (lpDDCon)
    m_nId = lpDDCon->dwFontId++;
  // Calling Init again does not list the font twice.
  if (std::find(g_FontList.begin(), g_FontList.end(), this) == g_FontList.end())
    g_FontList.push_back(this);

  // Old caches go first, so a later Init with fast mode 0 leaves none.
  m_lpFastFont_Half.reset();
  m_lpFastFont_FullAdd.reset();
  if (fastMode == 0) return;
  if (m_nCellW == 0 || m_nPitch <= 0) {
    ErrLog("※フォントクラスで文字間が未設定！");
    return;
  }
  // 16 x 16 cells hold one cell for each byte value.
  m_lpFastFont_Half = std::make_unique<cFastFont>(0, m_nCellW, m_nPitch, 16, 16);
  if (!m_lpFastFont_Half->Create()) {
    ErrLog("m_lpFastFont_Half Err");
    m_lpFastFont_Half.reset();
    PostErrorCloseToMainWindow();
    return;
  }
  int cols, rows;
  // Cells 24 square in the Direct3D mode give min(42, 32) columns and 32 rows, 1024 codes in a
  // 1024-pixel texture; the DirectDraw mode fits the back buffer, at most 32 x 30.
  if (lpDTCon) {
    cols = std::min(1024 / m_nCellW, 32);
    rows = std::min(1024 / m_nPitch, 32);
  } else {
    cols = std::min(BackBuffer.nWidth / m_nCellW, 32);
    rows = std::min(BackBuffer.nHeight / m_nPitch, 30);
  }
  m_lpFastFont_FullAdd = std::make_unique<cFastFont>(1, m_nCellW, m_nPitch, cols, rows);
  if (!m_lpFastFont_FullAdd->Create()) {
    ErrLog("m_lpFastFont_FullAdd Err");
    // Both caches are dropped on this failure, so a font keeps both caches or neither.
    m_lpFastFont_Half.reset();
    m_lpFastFont_FullAdd.reset();
    PostErrorCloseToMainWindow();
    return;
  }
  InitFastFontHalf(0);
  InitFastFontFull(0);
}

// Codes 0..15 stay as cleared cells, and code c sits at column c % 16, row c / 16.
void cFont::InitFastFontHalf(int /*rebuild*/) {
  cFastFont* cache = m_lpFastFont_Half.get();
  if (!cache) return;
  DDClear(&cache->m_Surface, 0);
  // Each code is drawn into its own cell: drawn as one text, a lead byte would pair with the
  // next code and shift the rest of its row.
  for (int c = 16; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    DrawOne(&cache->m_Surface, (c % 16) * m_nCellW, (c / 16) * m_nPitch, &byte, 1);
  }
}

void cFont::InitFastFontFull(int rebuild) {
  cFastFont* cache = m_lpFastFont_FullAdd.get();
  if (!cache) return;
  // Only a first build registers the common set; a rebuild clears and redraws every entry already
  // held, including those added on demand.
  if (!rebuild) {
    for (const char* p = kCommonFullWidth; p[0] && p[1]; p += 2)
      if (!cache->AddChar(p)) break;
  }
  DDClear(&cache->m_Surface, 0);
  for (const cFastFont::sEntry& e : cache->m_Entries) {
    const char code[2] = {static_cast<char>(e.code[0]), static_cast<char>(e.code[1])};
    DrawOne(&cache->m_Surface, e.x, e.y, code, 2);
  }
}

// A paletted surface receives the palette index; other formats get the colour converted to their
// pixel format.
void cFont::PlotText(DDSURFACEDATA* target, int x, int y, std::string_view text) {
  if (!m_pGlyphs || !target || text.empty()) return;
  platform::sGlyphMask mask;
  platform::RenderGlyphText(*m_pGlyphs, text, mask);
  cDDLock lock(target, g_nBpp);
  if (!lock.m_lpBits) return;
  cPixelSurface* px = lock.m_lpSD->Pixels();
  const int width = std::min(lock.m_lpSD->nWidth, px->Width());
  const int height = std::min(lock.m_lpSD->nHeight, px->Height());
  std::uint32_t value;
  if (px->Format() == D3DFMT_P8) {
    value = static_cast<std::uint32_t>(m_nColorNo);
  } else {
    const std::uint32_t c = m_dwColor;
    const std::uint32_t argb =
        lpDTCon ? c : 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    value = ArgbToFormat(argb, px->Format());
  }
  // Mask points left of or above the surface are skipped: at x -3, column 3 of the mask lands on
  // column 0.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  for (int j = y0; j < mask.nHeight && y + j < height; ++j)
    for (int i = x0; i < mask.nWidth && x + i < width; ++i)
      if (mask.At(i, j)) px->Put(x + i, y + j, value);
}

void cFont::DrawOne(DDSURFACEDATA* target, int x, int y, const char* bytes, int n) {
  const std::string_view character(bytes, static_cast<std::size_t>(n));
  // A centred glyph is placed by its measured size: cell 24 x 24 and glyph 12 x 20 give x + 6, y +
  // 2.
  if (m_bCentre) {
    int w = 0, h = 0;
    if (m_pGlyphs) platform::MeasureGlyphText(*m_pGlyphs, character, &w, &h);
    x += m_nCellW / 2 - w / 2;
    y += m_nPitch / 2 - h / 2;
  } else if (n == 1) {
    // Without centring, only single-byte glyphs are nudged, by an eighth of the cell right and a
    // sixteenth of the pitch less one down.
    x += m_nCellW / 8;
    y += m_nPitch / 16 - 1;
  }
  PlotText(target, x, y, character);
}

void cFont::DrawGlyphs(DDSURFACEDATA* target, int x, int y, const char* text, bool icons) {
  // Without a cell width the text is proportional: each line is plotted whole, one pitch below the
  // last.
  if (m_nCellW == 0) {
    int line = 0;
    for (std::string_view l : SplitLines(text)) PlotText(target, x, y + m_nPitch * line++, l);
    return;
  }
  cFastFont* half = m_lpFastFont_Half.get();
  cFastFont* full = m_lpFastFont_FullAdd.get();
  int cx = 0, cy = 0;
  for (const char* p = text; *p;) {
    if (IsDbcsPair(p)) {
      // The full-width space is drawn directly and never takes a cache cell.
      if (CodeKey(p) == CodeKey(kFullWidthSpace) || !full) {
        DrawOne(target, x + cx, y + cy, p, 2);
      } else if (!full->DrawChar(target, x + cx, y + cy, p, 1)) {
        // On a miss the code gets the next cell, its glyph is drawn into the cache surface, and
        // then it is blitted from there.
        if (full->AddChar(p)) {
          const cFastFont::sEntry& e = full->m_Entries[full->m_nCount - 1];
          DrawOne(&full->m_Surface, e.x, e.y, p, 2);
          full->DrawChar(target, x + cx, y + cy, p, 1);
        } else {
          // A full cache is no error: the character is drawn directly.
          DrawOne(target, x + cx, y + cy, p, 2);
        }
      }
      cx += m_nCellW;
      p += 2;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      cy += m_nPitch;
      cx = 0;
    } else if (c == ' ' || (icons && IsIconLetter(c))) {
      cx += m_nCellW;
    } else {
      if (half)
        half->DrawIndex(target, x + cx, y + cy, c, 1);
      else
        DrawOne(target, x + cx, y + cy, p, 1);
      cx += m_nCellW;
    }
    ++p;
  }
}

// Walks the layout of DrawGlyphs, so each icon lands in the cell its letter left empty;
// double-byte pairs only advance.
void cFont::DrawIcons(DDSURFACEDATA* surface, int x, int y, const char* text) {
  if (!m_bIcons || !m_pIconPic || m_nCellW == 0) return;
  int cx = 0, cy = 0;
  for (const char* p = text; *p;) {
    if (IsDbcsPair(p)) {
      cx += m_nCellW;
      p += 2;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p++);
    if (c == '\n') {
      cy += m_nPitch;
      cx = 0;
      continue;
    }
    if (IsIconLetter(c))
      DDBlt(surface, x + cx, y + cy, m_nCellW, m_nPitch, m_pIconPic, (c - 'a') * m_nCellW, 0,
            DDBLT_KEY);
    cx += m_nCellW;
  }
}

void cFont::Draw(DDSURFACEDATA* surface, int x, int y, const char* text, int noIcons) {
  if (!surface || !text) return;
  // With icons suppressed the letters are drawn as text, so no icon may cover them.
  const bool icons = m_bIcons && !noIcons && m_pIconPic;
  DrawGlyphs(surface, x, y, text, icons);
  if (icons) DrawIcons(surface, x, y, text);
}

void cFont::DrawF(DDSURFACEDATA* surface, int x, int y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatBounded(format, args);
  va_end(args);
  Draw(surface, x, y, text.c_str(), 0);
}

// The width is the largest StrCountChars of any line times the cell width; the height is one pitch
// per line.
void cFont::MeasureText(int* w, int* h, const char* text) {
  int widest = 0, lines = 0;
  for (std::string_view line : SplitLines(text)) {
    widest = std::max(widest, StrCountChars(std::string(line).c_str()));
    ++lines;
  }
  if (w) *w = widest * m_nCellW;
  if (h) *h = lines * m_nPitch;
}

// Widths come from the typeface; without one every line measures 0.
void cFont::GetExtent(int* w, int* h, const char* text) {
  int widest = 0, lines = 0;
  for (std::string_view line : SplitLines(text)) {
    int lw = 0;
    if (m_pGlyphs) platform::MeasureGlyphText(*m_pGlyphs, line, &lw, nullptr);
    widest = std::max(widest, lw);
    ++lines;
  }
  if (w) *w = widest;
  if (h) *h = lines * m_nPitch;
}

void cFont::Measure(int* w, int* h, const char* text) {
  if (m_nCellW)
    MeasureText(w, h, text);
  else
    GetExtent(w, h, text);
}

void cFont::DrawBox(DDSURFACEDATA* surface, int x, int y, int w, int h) {
  if (!m_pBoxPic) return;
  // Centring uses the box picture's size and the box's own size.
  if (x == kCentred) x = m_pBoxPic->nWidth / 2 - w / 2;
  if (y == kCentred) y = m_pBoxPic->nHeight / 2 - h / 2;
  DrawFramedBlt(surface, x, y, w, h, m_pBoxPic, m_nFrame,
                static_cast<std::uint32_t>(m_nFrameColor));
}

void cFont::DrawWidth(DDSURFACEDATA* surface, int x, int y, int w, int h, const char* text,
                      int margin) {
  if (!text) text = "";
  // A width or height of 0 is taken from the measured text, the width with the margin added.
  if (w == 0 || h == 0) {
    int tw = 0, th = 0;
    Measure(&tw, &th, text);
    if (w == 0) w = margin + tw;
    if (h == 0) h = th;
  }
  // Centring is resolved here with the final size, so DrawBox gets a position and the text follows
  // it.
  if (m_pBoxPic) {
    if (x == kCentred) x = m_pBoxPic->nWidth / 2 - w / 2;
    if (y == kCentred) y = m_pBoxPic->nHeight / 2 - h / 2;
  }
  DrawBox(surface, x, y, w, h);
  Draw(surface, x + margin, y, text, 0);
}

void cFont::DrawWidthColor(DDSURFACEDATA* surface, int x, int y, int w, int h, const char* text,
                           int margin, std::uint32_t /*unusedColour*/) {
  DrawWidth(surface, x, y, w, h, text, margin);
}

void cFont::DrawBoxF(DDSURFACEDATA* surface, int x, int y, int w, int h, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  FormatStringV(text, format ? format : "", args);
  va_end(args);
  DrawWidth(surface, x, y, w, h, text.c_str(), 0);
}

// The font stays listed; with its caches gone, OnResetDevice has nothing to refill.
void cFont::Release() {
  m_lpFastFont_Half.reset();
  m_lpFastFont_FullAdd.reset();
  m_pGlyphs.reset();
}

void cFont::OnResetDevice() {
  // A cache whose surface was made again after the loss is empty: its glyphs are drawn
  // again. The off-screen surfaces of the DirectDraw mode are always drawn again.
  auto refill = [this](cFastFont* cache, bool half) {
    // In the Direct3D mode only a cache marked lost is refilled; in the DirectDraw mode both
    // always are.
    if (!cache || (lpDTCon && !cache->m_Surface.bLost)) return;
    if (half)
      InitFastFontHalf(1);
    else
      InitFastFontFull(1);
    cache->m_Surface.bLost = 0;
  };
  refill(m_lpFastFont_Half.get(), true);
  refill(m_lpFastFont_FullAdd.get(), false);
}

void ResetFonts() {
  for (cFont* font : g_FontList) font->OnResetDevice();
}

namespace {
// An index outside the surface table gives null, leaving the font without that picture.
DDSURFACEDATA* SurfaceAt(int index) {
  return g_lpDDSurfaces && index >= 0 && index < g_nDDSurfaceCount ? &g_lpDDSurfaces[index]
                                                                   : nullptr;
}
}  // namespace

// Every font is initialised even after one fails; the result is false when any has no typeface.
bool CreateFonts(cFont* fonts, const sFontDesc* descs, int count) {
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const sFontDesc& d = descs[i];
    fonts[i].Init(d.szFace, d.nWidth, d.nHeight, d.nCellWidth, d.nLinePitch, d.nColor,
                  SurfaceAt(d.nBoxPicture), d.nFrame, d.nFrameColor, SurfaceAt(d.nIconPicture),
                  d.nFastFont);
    if (!fonts[i].HasFace()) ok = false;
  }
  return ok;
}

bool CreateFontDigitSurfaces(DDSURFACEDATA* surfaces, const cBmpInfo* infos, int count,
                             cFont* fonts, const sFontDesc* descs) {
  for (int i = 0; i < count; ++i) {
    const cBmpInfo& info = infos[i];
    int w = info.nWidth, h = info.nHeight;
    // Without a bitmap size the width is that of the ten digits as measured, and the height the
    // larger of line pitch and character height.
    if (w <= 0 || h <= 0) {
      fonts[i].Measure(&w, &h, "0123456789");
      h = std::max(descs[i].nLinePitch, descs[i].nHeight);
    }
    if (!DDCreateSurface(&surfaces[i], w, h, info.bColorKey, info.nDDMemory, info.nDTMemory, 0,
                         0)) {
      ErrLogF("CreateFontDigitSurfaces : font %d", i);
      // Surfaces made for earlier fonts are left in place.
      return false;
    }
    RenderFontDigits(&surfaces[i], fonts[i]);
  }
  return true;
}

void RenderFontDigits(DDSURFACEDATA* surface, cFont& font) {
  // The surface is cleared to 0 before the digits are drawn at its origin with the icon pass off.
  DDClear(surface, 0);
  font.Draw(surface, 0, 0, "0123456789", 1);
}
