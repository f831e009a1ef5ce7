/*
 * Checks that the ranking table and the result panel draw exactly what the font itself would draw
 * for the expected box, texts and pointers. Each case draws through the real call into one
 * surface. It then builds an sPicture of what should appear, paints that into a second surface
 * with the same font, and compares the two pixel by pixel. The fixture sets up a 640x480 screen,
 * font 1 with a box picture and an icon picture, and a pointer cell in system surface 49.
 * cRankingState feeds the play mode and test-play flag to the ranking while it lives, and the
 * scoped globals restore system data, ini, play data and stage result items after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/font.h"
#include "project/play_data.h"
#include "project/ranking.h"
#include "project/stage.h"
#include "project/system_bitmaps.h"
#include "project/system_data.h"
#include "project/system_ini.h"
#include "tests/media/screen_fixture.h"
#include "tests/support/scoped_value.h"

namespace {

// Palette index of the font's ink. SetUp makes it white, so drawn letters differ from the zero
// background and from the three marker colours below.
constexpr int kInk = 241;
// The box, icon and pointer pictures are filled with these distinct values, so Count can tell
// which of them a pixel came from.
constexpr std::uint32_t kBoxColour = 0x00404040;
constexpr std::uint32_t kIconColour = 0x00123456;
constexpr std::uint32_t kPointerColour = 0x00ABCDEF;

// The play mode and test-play flag the ranking reads while it lives.
class cRankingState {
 public:
  // The lambdas capture nothing and read these static copies, so only one instance should live at
  // a time; a second would overwrite the values the first one reports.
  cRankingState(int playMode, int testPlay) {
    s_nPlayMode = playMode;
    s_nTestPlay = testPlay;
    SetRankingPlayModeSource([] { return s_nPlayMode; });
    SetRankingTestPlaySource([] { return s_nTestPlay; });
  }
  ~cRankingState() {
    // Cleared so that later code does not keep reading a state that is gone.
    SetRankingPlayModeSource(nullptr);
    SetRankingTestPlaySource(nullptr);
  }
  cRankingState(const cRankingState&) = delete;
  cRankingState& operator=(const cRankingState&) = delete;

 private:
  static inline int s_nPlayMode = 0;
  static inline int s_nTestPlay = 0;
};

struct sText {
  int x, y;
  std::string text;
};

// What a drawing is made of, in the order it is drawn.
struct sPicture {
  int boxX = 0, boxY = 0, boxW = 0, boxH = 0;  // no box when boxW is 0
  std::vector<sText> texts;
  // Top-left corners where the 16x16 pointer cell from system surface 49 is blitted.
  std::vector<std::pair<int, int>> pointers;
};

class RankingDrawing : public cScreenTest {
 protected:
  void SetUp() override {
    Init(0, 32, 640, 480);
    g_WorkPalette[kInk] = PALETTEENTRY{255, 255, 255, 0};
    g_WorkPalette[240] = PALETTEENTRY{0, 0, 255, 0};
    Make(boxPicture, 64, 64, kBoxColour);
    Make(iconPicture, 26 * 16, 16, kIconColour);
    // Font 1 draws boxes from boxPicture and icons from iconPicture, a strip 26 cells wide, so
    // their pixels carry kBoxColour and kIconColour. The asserts stop the test here if the face or
    // the icons are missing, since later pixel counts depend on both.
    g_Font[1].Init("ＭＳ ゴシック", 0, 16, 16, 16, kInk, &boxPicture, 1, 240, &iconPicture, 0);
    ASSERT_TRUE(g_Font[1].HasFace());
    ASSERT_EQ(g_Font[1].m_bIcons, 1);
    DDSURFACEDATA& accessory = g_SystemSurface[49];
    // The accessory is cleared to the transparent colour and gets one 16x16 pointer square at (16,
    // 48). Paint blits that cell with DDBLT_KEY, so only the square is copied.
    Make(accessory, 128, 128, g_dwTransmit);
    FillRect(accessory, 16, 48, 16, 16, kPointerColour);
    g_SystemData.SetDefault();
    g_SystemIni.English = 0;
  }
  void TearDown() override {
    g_Font[1].Release();
    DDReleaseSurface(&g_SystemSurface[49]);
    DDReleaseSurface(&boxPicture);
    DDReleaseSurface(&iconPicture);
    cScreenTest::TearDown();
  }

  // Every surface starts as 640x480 of zero, the background RightEdge treats as empty.
  void Blank(DDSURFACEDATA& s) { Make(s, 640, 480, 0, 0); }

  void Paint(DDSURFACEDATA& s, const sPicture& picture) {
    // The order matters where parts overlap: texts land over the box and pointers over both.
    Blank(s);
    if (picture.boxW) g_Font[1].DrawBox(&s, picture.boxX, picture.boxY, picture.boxW, picture.boxH);
    for (const sText& t : picture.texts) g_Font[1].Draw(&s, t.x, t.y, t.text.c_str(), 1);
    // Each pointer is copied from (16, 48) of surface 49, the cell filled in SetUp.
    for (auto [x, y] : picture.pointers)
      DDBlt(&s, x, y, 16, 16, &g_SystemSurface[49], 16, 48, DDBLT_KEY);
  }

  // Empty when the two surfaces hold the same pixels in rows [0, rows), else the first place
  // they differ.
  static std::string Difference(DDSURFACEDATA& got, DDSURFACEDATA& want, int rows = 480) {
    // Rows are scanned top to bottom, so the reported place is the topmost difference, leftmost
    // within its row.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 640; ++x)
        if (At(got, x, y) != At(want, x, y))
          return "first difference at " + std::to_string(x) + "," + std::to_string(y);
    return {};
  }

  // Counts pixels equal to value in the half-open rectangle [x0, x1) by [y0, y1).
  static int Count(DDSURFACEDATA& s, int x0, int y0, int x1, int y1, std::uint32_t value) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(s, x, y) == value;
    return n;
  }
  // The rightmost column in [x0, x1) of rows [y0, y0 + 16) holding anything but the background.
  static int RightEdge(DDSURFACEDATA& s, int x0, int x1, int y0) {
    // Scanning from the right returns the first non-zero column met; -1 means the strip is empty.
    for (int x = x1 - 1; x >= x0; --x)
      for (int y = y0; y < y0 + 16; ++y)
        if (At(s, x, y) != 0) return x;
    return -1;
  }

  DDSURFACEDATA boxPicture, iconPicture, got, want;
  // These members are built before SetUp changes the globals, so each test's changes are undone
  // when the fixture is destroyed.
  cScopedGlobal<cSystemData> keepSystem{g_SystemData};
  cScopedGlobal<sSystemIni> keepIni{g_SystemIni};
  cScopedGlobal<cPlayData> keepPlay{g_PlayData};
  cScopedGlobal<cVector<std::int32_t>> keepResults{g_Stage.m_ResultItems};
};

struct sRow {
  int index;
  const char* name;
  int value;
};

// Every entry is free except the listed rows; each listed index must be below entries.
cRankTable MakeTable(int entries, const std::vector<sRow>& rows) {
  cRankTable table;
  table.m_Entries.resize(static_cast<std::size_t>(entries));
  for (const sRow& r : rows) {
    cRankEntry& e = table.m_Entries[r.index];
    e.m_bUsed = 1;
    e.m_strName = r.name;
    e.m_nValue = r.value;
  }
  return table;
}

TEST_F(RankingDrawing, TablesPlaceRowsValuesHintAndPointer) {
  // In the first case each digit is 16 pixels wide and the scores are right aligned: 12345 starts
  // at x + 144, 345 at x + 176 and 5 at x + 208, so all three end at x + 224. Times are in
  // hundredths: 6012 shows as 01:00.12 and 612345 as 102:03.45, both starting at x + 144.
  const int x = 100, y = 40;
  // An occupied row as drawn: its rank, its name and where its value starts.
  struct sShownRow {
    int row;
    const char* name;
    int valueX;
    const char* value;
  };
  struct sCase {
    const char* what;
    int genre;
    cRankTable table;
    int pointedRow;
    cVector<std::uint8_t> modeGenres;
    std::vector<sShownRow> rows;
    int hintY;  // 0: no hint
  } cases[] = {
      {"scores of different widths end in one column",
       0,
       MakeTable(20, {{0, "ABC", 12345}, {1, "de", 345}, {3, "F", 5}}),
       3,
       {1, 1, 0, 0, 0},
       {{0, "ABC", x + 144, "12345"}, {1, "de", x + 176, "345"}, {3, "F", x + 208, "5"}},
       y + 16 * 21},
      {"times start in one column",
       2,
       MakeTable(20, {{0, "T", 6012}, {1, "U", 612345}}),
       -1,
       {0, 0, 1, 0, 1},
       {{0, "T", x + 144, "01:00.12"}, {1, "U", x + 144, "102:03.45"}},
       y + 16 * 21},
      {"no entries, one genre: no rows and no hint",
       1,
       MakeTable(0, {}),
       0,
       {0, 1, 0, 0, 0},
       {},
       0},
      {"a short table puts its hint below its last row",
       3,
       MakeTable(2, {{1, "G", -7}}),
       -1,
       {1, 1, 1, 1, 1},
       {{1, "G", x + 144, "-7"}},
       y + 48},
  };
  // Play mode 1 matches ranking set 1, which each case configures. The genre hint is expected only
  // where that set enables more than one genre, at y + 16 * (entries + 1): y + 336 for 20 entries
  // and y + 48 for 2.
  cRankingState state(1, 0);
  for (sCase& c : cases) {
    g_SystemData.m_RankingSets[1].m_bRanking = 1;
    g_SystemData.m_RankingSets[1].m_Genres = c.modeGenres;
    Blank(got);
    // Even the table with no entries returns 1, and its pointed row 0 still gets a pointer at y +
    // 16 in the expected picture.
    EXPECT_EQ(DrawRankingTable(c.table, &got, x, y, c.genre, c.pointedRow), 1);
    // The box and title are the same for every table whatever its size: the box sits at (x + 1, y
    // + 1) and is 270 by 350.
    sPicture picture{x + 1, y + 1, 270, 350, {}, {}};
    picture.texts.push_back({x, y, "ランキング    " + g_SystemData.m_Texts[5 + c.genre]});
    for (const sShownRow& r : c.rows) {
      // Row r is drawn one line below the title, and its rank counts from 1, so row 3 reads 4.
      const int rowY = y + 16 * (r.row + 1);
      picture.texts.push_back({x + 16, rowY, std::to_string(r.row + 1)});
      picture.texts.push_back({x + 64, rowY, r.name});
      picture.texts.push_back({r.valueX, rowY, r.value});
    }
    // The hint is centred on x + 136.
    if (c.hintY)
      picture.texts.push_back({x + 136 - 16 * 13 / 2, c.hintY, "Vキーでジャンルの切り替え"});
    if (c.pointedRow != -1) picture.pointers.push_back({x, y + 16 * (c.pointedRow + 1)});
    Paint(want, picture);
    EXPECT_EQ(Difference(got, want), "") << c.what;
  }
  // The numbers of the first table end in one pixel column.
  {
    cRankTable table = MakeTable(20, {{0, "A", 12345}, {1, "B", 345}, {2, "C", 5}});
    Blank(got);
    DrawRankingTable(table, &got, x, y, 0, -1);
    // Only columns right of x + 128 are scanned, past the names at x + 64. The edge must lie
    // beyond x + 200 to be a digit, and the next two rows must end in that same column.
    const int edge = RightEdge(got, x + 128, x + 270, y + 16);
    EXPECT_GT(edge, x + 200);
    EXPECT_EQ(RightEdge(got, x + 128, x + 270, y + 32), edge);
    EXPECT_EQ(RightEdge(got, x + 128, x + 270, y + 48), edge);
  }
}

// Names are always letters; the title keeps the project's icons unless it is in English.
TEST_F(RankingDrawing, NamesAndTheEnglishTitleDrawLettersWhileTheFontShowsIcons) {
  // With English off, the title's three letters come out as three 16x16 icons, 768 pixels of
  // kIconColour; with English on there are none.
  g_SystemData.m_Texts[5] = "abc";
  cRankTable table = MakeTable(20, {{0, "abc", 1}, {1, "xyz", 0}});
  for (int english : {0, 1}) {
    g_SystemIni.English = english;
    Blank(got);
    DrawRankingTable(table, &got, 10, 10, 0, -1);
    // The font's icon flag is still on after the call, so the drawing leaves it as it found it.
    EXPECT_EQ(g_Font[1].m_bIcons, 1);
    // Rows 0 to 25 hold the title drawn at y = 10; everything from row 26 down belongs to the
    // table.
    const int titleIcons = Count(got, 0, 0, 640, 26, kIconColour);
    EXPECT_EQ(titleIcons, english ? 0 : 3 * 16 * 16) << english;
    EXPECT_EQ(Count(got, 0, 26, 640, 480, kIconColour), 0) << english;
    // The names' letters are inked over the box.
    EXPECT_LT(Count(got, 74, 26, 122, 58, kBoxColour), 48 * 32) << english;
  }
  // The English title, letter by letter as the text gives it.
  g_SystemData.m_Texts[5] = "SCORE";
  Blank(got);
  DrawRankingTable(table, &got, 10, 10, 0, -1);
  // Only the first 26 rows are compared, because this picture describes just the box and the
  // title.
  Paint(want, {11, 11, 270, 350, {{10, 10, "Ranking     SCORE"}}, {}});
  EXPECT_EQ(Difference(got, want, 26), "");
}

TEST_F(RankingDrawing, ResultPanelShowsTheRankedRowsOfTheStage) {
  // Times are in hundredths here too: a play time of 6012 shows as 01:00.12.
  g_PlayData.m_nTotalScore = 1234567;
  g_PlayData.m_nTimeTotal = 300;
  g_PlayData.m_nPlayTime = 6012;
  g_PlayData.m_nHpTotal = 45;
  g_PlayData.m_nSpTotal = 42;
  const int x = 336, y = 224;
  struct sCase {
    const char* what;
    cVector<std::int32_t> stageFlags;
    cVector<std::uint8_t> modeGenres;
    int testPlay;
    cVector<int> positions;
    int boxCells;  // the box's width in cells
    int valueX;
    std::vector<std::pair<const char*, const char*>> rows;  // caption and value, top down
    int pointers;
  } cases[] = {
      {"genres of the stage and the mode",
       {1, 1, 1, 0, 1},
       {1, 0, 1, 1, 1},
       0,
       {-1, 3, 0, -1, -1},
       8 + 5 + 3,
       x + 112,
       {{"スコア", "1234567"}, {"クリア時間", "01:00.12"}, {"残りSP", "42"}},
       2},
      {"test play shows what the stage shows",
       {1, 1, 0, 1, 0},
       {0, 0, 0, 0, 0},
       1,
       {-1, -1, -1, -1, -1},
       7 + 4 + 3,
       x + 96,
       {{"スコア", "1234567"}, {"残り時間", "300"}, {"残りHP", "45"}},
       0},
      {"without the score the numbers start one digit wide",
       {0, 0, 0, 1, 0},
       {1, 1, 1, 1, 1},
       0,
       {0},
       2 + 4 + 3,
       x + 96,
       {{"残りHP", "45"}},
       1},
      {"a short list of stage switches shows what it has",
       {0, 1},
       {1, 1, 1, 1, 1},
       0,
       {},
       3 + 4 + 3,
       x + 96,
       {{"残り時間", "300"}},
       0},
      {"nothing shown, nothing drawn", {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, 0, {0, 1}, 0, 0, {}, 0},
  };
  // Outside test play, a genre is listed when both the stage's flag and the mode's flag are set,
  // so the first case lists genres 0, 2 and 4. In test play only the stage's flags count, and a
  // stage list shorter than five leaves the rest unlisted.
  for (sCase& c : cases) {
    // A fresh state per case, so the test-play flag follows the case.
    cRankingState state(1, c.testPlay);
    g_Stage.m_ResultItems = c.stageFlags;
    g_SystemData.m_RankingSets[1].m_bRanking = 0;  // not asked by the panel
    g_SystemData.m_RankingSets[1].m_Genres = c.modeGenres;
    Blank(got);
    DrawResultPanel(&got, x, y, c.positions);
    // In the first case the box is 8 cells for the widest value 01:00.12, 5 for the widest caption
    // クリア時間 and 3 more: 256 pixels, with values at x + 112. With no rows the width is 0 and Paint
    // draws no box.
    sPicture picture{x, y, 16 * c.boxCells, 16 * static_cast<int>(c.rows.size()), {}, {}};
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const int rowY = y + 16 * static_cast<int>(i);
      picture.texts.push_back({x + 16, rowY, c.rows[i].first});
      picture.texts.push_back({c.valueX, rowY, c.rows[i].second});
    }
    // Pointers sit at the panel's left edge, stacked from its top row; each case gives their
    // count.
    for (int i = 0; i < c.pointers; ++i) picture.pointers.push_back({x, y + 16 * i});
    Paint(want, picture);
    EXPECT_EQ(Difference(got, want), "") << c.what;
  }
}

}  // namespace
