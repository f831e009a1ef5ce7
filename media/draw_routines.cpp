/*
 * Builds composite drawing on the blit and box primitives: rectangle frames, framed pictures,
 * numbers cut from a digit strip, and strip effects (wave, stripe, flip, quad split) that issue
 * one blit per strip. Each rectangle routine opens a batch, queues its blits and flushes it before
 * returning, so a caller sees the whole shape or effect as one batch. The two palette routines
 * touch no surface: they write 256-entry output arrays from a source palette, limited to an
 * inclusive index range.
 */
#include "media/draw_routines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/play_math.h"
#include "media/blit.h"
#include "media/raster.h"
#include "media/sprite_batch.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// An inclusive, non-empty range of palette indices inside 0..255.
bool ValidRange(int first, int last) { return first >= 0 && last <= 255 && first <= last; }
}  // namespace

// Four boxes of thickness t lie inside the rectangle: top, bottom, left, right, with the corners
// filled twice. With x 10, w 100, t 2 the right box starts at 108.
void DrawRectFrame(DDSURFACEDATA* dst, int x, int y, int w, int h, int t, std::uint32_t palNum) {
  DDBoxBatchBegin();
  DDBoxFill(dst, x, y, w, t, palNum);
  DDBoxFill(dst, x, y + h - t, w, t, palNum);
  DDBoxFill(dst, x, y, t, h, palNum);
  DDBoxFill(dst, x + w - t, y, t, h, palNum);
  DDBoxBatchFlush();
}

// The picture is blitted unkeyed from the source origin, and the frame then lies outside it, t
// wide on each side.
void DrawFramedBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int t,
                   std::uint32_t palNum) {
  DDBlt(dst, x, y, w, h, src, 0, 0, DDBLT_NOKEY);
  DrawRectFrame(dst, x - t, y - t, w + 2 * t, h + 2 * t, t, palNum);
}

// Digits are gathered least significant first; a negative value draws as 0, and ten places hold
// any int. With value 42, minDigits 4 and digitW 8, n is 2 and the digits start 16 to the right (8
// when centred). Digit d is cut from the strip at sx + d * digitW.
void DrawNumber(DDSURFACEDATA* dst, int x, int y, int digitW, int digitH, DDSURFACEDATA* strip,
                int sx, int sy, int flags, int value, int minDigits, int centre) {
  int digits[10];
  int n = 0;
  unsigned rest = value > 0 ? static_cast<unsigned>(value) : 0;
  do {
    digits[n++] = static_cast<int>(rest % 10);
    rest /= 10;
  } while (rest > 0 && n < 10);
  // Kept in long so that stepping by digitW cannot overflow int before the range test.
  long left = x;
  if (n < minDigits) {
    const long shift = static_cast<long>(minDigits - n) * digitW;
    left += centre ? shift / 2 : shift;
  }
  for (int i = n - 1; i >= 0; --i, left += digitW) {
    // Positions no surface reaches are not drawn (nor computed in int).
    if (left > kCoordLimit || left < -kCoordLimit) continue;
    DDBlt(dst, static_cast<int>(left), y, digitW, digitH, strip, sx + digits[i] * digitW, sy,
          flags);
  }
}

// The picture is cut into strips of s along its length, each moved across by amplitude * sin(waves
// * angle) in degrees. The angle gains s * 360 / length per strip, so the whole length spans one
// turn after phase: length 100 and s 10 give step 36 and angles phase + 36 up to phase + 360.
void DrawWaveBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int waves, double amplitude,
                 double phase, int stripSize, DDSURFACEDATA* src, int sx, int sy, int flags,
                 int column) {
  const int s = stripSize;
  // The length along the strips divides the angle: an empty picture has no wave.
  if (s <= 0 || w <= 0 || h <= 0) return;
  const int length = column ? w : h;
  const double step = static_cast<double>(s) * 360.0 / static_cast<double>(length);
  double angle = phase;
  DDSpriteBatchBegin(0);
  for (int j = 0; j * s < length; ++j) {
    angle += step;
    // The last strip may be short: length 25 and s 10 give strips of 10, 10 and 5.
    const int size = std::min(s, length - j * s);
    // A huge amplitude converts as the processor converts it, and the place wraps.
    const int offset = TruncToInt32(amplitude * std::sin(waves * angle * kPi / 180.0));
    if (column)
      DDBlt(dst, x + j * s, AddWrap32(y, offset), size, h, src, sx + j * s, sy, flags);
    else
      DDBlt(dst, AddWrap32(x, offset), y + j * s, w, size, src, sx, sy + j * s, flags);
  }
  DDSpriteBatchFlush();
}

void DrawStripeBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, int stripSize, int offset,
                   DDSURFACEDATA* src, int sx, int sy, int flags, int column) {
  const int s = stripSize;
  if (s <= 0) {
    DDBlt(dst, x, y, w, h, src, sx, sy, flags);
    return;
  }
  // Only whole strips are drawn: a remainder of the length under s is left out.
  const int count = (column ? w : h) / s;
  DDSpriteBatchBegin(0);
  for (int k = 0; k < count; ++k) {
    // Odd strips move up (left), even strips down (right).
    const int shift = (k % 2 == 1) ? NegWrap32(offset) : offset;
    if (column)
      DDBlt(dst, x + k * s, AddWrap32(y, shift), s, h, src, sx + k * s, sy, flags);
    else
      DDBlt(dst, AddWrap32(x, shift), y + k * s, w, s, src, sx, sy + k * s, flags);
  }
  DDSpriteBatchFlush();
}

void DrawFlipBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src1, int sx1,
                 int sy1, DDSURFACEDATA* src2, int sx2, int sy2, int sw, int sh, int flags,
                 int step, int axis) {
  if (axis != 0 && axis != 1) return;
  const int length = axis == 0 ? w : h;
  const int half = length / 2;
  // Half a side of 0 has no inset to turn through.
  if (half <= 0 || step < 0) return;
  // The inset climbs from 0 to half - 1 and falls back, so the picture narrows and widens again.
  // With w 100 (half 50), steps 0..49 give insets 0..49 and steps 50..99 give 49..0.
  const int inset = (step / half) % 2 == 0 ? step % half : half - (step % half) - 1;
  // The picture changes at the narrowest point: for length 100, steps 0..49 show src1, steps
  // 50..149 show src2 and steps 150..199 src1 again.
  const bool second = ((static_cast<long>(step) + half) / length) % 2 == 1;
  DDSURFACEDATA* picture = second ? src2 : src1;
  const int psx = second ? sx2 : sx1, psy = second ? sy2 : sy1;
  if (axis == 0)
    DDBltStretch(dst, x + inset, y, w - 2 * inset, h, picture, psx, psy, sw, sh, flags);
  else
    DDBltStretch(dst, x, y + inset, w, h - 2 * inset, picture, psx, psy, sw, sh, flags);
}

void DrawQuadSplitBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx,
                      int sy, int spread, int flags) {
  // The quarters are hw x hh with the halves rounded down, and each moves outward diagonally by
  // spread from its place in the picture.
  const int hw = w / 2, hh = h / 2, s = spread;
  // A spread from the data wraps at 32 bits.
  const int left = SubWrap32(x, s), right = AddWrap32(x + hw, s);
  const int top = SubWrap32(y, s), bottom = AddWrap32(y + hh, s);
  DDSpriteBatchBegin(0);
  DDBlt(dst, left, top, hw, hh, src, sx, sy, flags);
  DDBlt(dst, right, top, hw, hh, src, sx + hw, sy, flags);
  DDBlt(dst, left, bottom, hw, hh, src, sx, sy + hh, flags);
  DDBlt(dst, right, bottom, hw, hh, src, sx + hw, sy + hh, flags);
  DDSpriteBatchFlush();
}

// Each channel in first..last moves from the given colour (level 0) to the source entry (level
// 256). At level 128, colour 255 and source 0 give 255 * 128 >> 8 = 127.
void BlendPalette(PALETTEENTRY* out, int first, int last, int level, int red, int green, int blue,
                  const PALETTEENTRY* source) {
  if (!out || !source || !ValidRange(first, last)) return;
  // Beyond 0..256 the mix would leave the range of a channel.
  level = std::clamp(level, 0, 256);
  const int k = 256 - level;
  auto mix = [level, k](int colour, int channel) {
    // Only the colour is masked: a source channel is already one byte.
    return static_cast<std::uint8_t>(((colour & 0xFF) * k + channel * level) >> 8);
  };
  for (int i = first; i <= last; ++i) {
    const PALETTEENTRY s = source[i];
    out[i].peRed = mix(red, s.peRed);
    out[i].peGreen = mix(green, s.peGreen);
    out[i].peBlue = mix(blue, s.peBlue);
    out[i].peFlags = PC_RESERVED;
  }
}

void RotatePalette(PALETTEENTRY* out, int first, int last, int shift, int direction,
                   const PALETTEENTRY* source) {
  // At depths other than 8, 16 and 32 nothing is written into out.
  if (!out || !source) return;
  if (g_nBpp != 8 && g_nBpp != 16 && g_nBpp != 32) return;
  // The whole palette is copied before the range is checked, so an invalid range or direction
  // leaves out as a plain copy of source.
  if (out != source) std::copy(source, source + 256, out);
  if (!ValidRange(first, last) || (direction != 0 && direction != 1)) return;
  const int n = last - first + 1;
  // A shift beyond the range turns it round more than once.
  shift = ((shift % n) + n) % n;
  PALETTEENTRY* begin = out + first;
  // Direction 0 moves entries to higher indices: [a, b, c, d] with shift 1 becomes [d, a, b, c],
  // and direction 1 gives [b, c, d, a].
  if (direction == 0)
    std::rotate(begin, begin + (n - shift), begin + n);
  else
    std::rotate(begin, begin + shift, begin + n);
}
