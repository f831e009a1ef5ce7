/*
 * Tests for cDataBase, which reads the game's database tables from data\database in a temporary
 * folder. Each test writes table files with WriteTable or raw bytes, loads them through Load or
 * LoadTable, and checks table sizes, entry names, kept defaults and the report log. Load reads the
 * tables in the order of their indices and stops at the first table that fails, so the failure
 * tests check the tables on both sides of it. A last test builds the per-frame step table of
 * animations and plays one through cAnime.
 */
#include "project/database.h"

#include <gtest/gtest.h>

#include "foundation/report.h"
#include "platform/host_file.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scoped_value.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reinterprets a u8 literal as plain bytes so it can be searched for in the report text read back
// from disk.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

template <class T>
void WriteTable(int table, cVector<T> elements) {
  // The table file is a 32-bit entry count followed by each entry's own Write. A failed close
  // stops only this helper, not the calling test.
  DataFilePtr file = DataFileOpenWrite(DbTablePath(table));
  file->WriteInt(static_cast<std::int32_t>(elements.size()));
  for (T& element : elements) element.Write(*file);
  ASSERT_TRUE(DataFileClose(file));
}

template <class T>
cVector<T> Named(int count, const char* prefix) {
  // For example, Named<cDbSound>(3, "sound") gives entries named sound0, sound1 and sound2.
  cVector<T> elements(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) elements[i].m_strName = prefix + std::to_string(i);
  return elements;
}

// A complete set of tables, each with entries named after its file.
void WriteAllTables() {
  WriteTable(DB_ANIME_SET, Named<cDbAnimeSet>(3, "set"));
  // Only one entry, while the default Anime table has two, so a load is seen to cut the table to
  // the file's size.
  WriteTable(DB_ANIME, Named<cDbAnime>(1, "anime"));
  WriteTable(DB_BMP_CHARA_EXC, Named<cDbBmpCharaExc>(3, "bmp"));
  WriteTable(DB_SWORD_TYPE, Named<cDbSwordType>(3, "sword"));
  WriteTable(DB_EFFECT, Named<cDbEffect>(3, "effect"));
  cVector<cDbCharaEffect> chara = Named<cDbCharaEffect>(3, "chara");
  // A non-zero kind on entry 0 shows whether a load sets entry 0 back to no effect or keeps what
  // the file held.
  chara[0].m_nKind = 5;
  WriteTable(DB_CHARA_EFFECT, chara);
  cVector<cDbScrEffect> screen = Named<cDbScrEffect>(3, "screen");
  screen[0].m_nKind = 9;
  WriteTable(DB_SCR_EFFECT, screen);
  WriteTable(DB_PICTURE, Named<cDbPicture>(3, "picture"));
  WriteTable(DB_SOUND, Named<cDbSound>(3, "sound"));
  WriteTable(DB_BGM, Named<cDbBgm>(3, "bgm"));
}

// The name of entry 0 of a table; the default entries have none, except the Anime table's.
std::string FirstName(const cDataBase& db, int table) {
  // Only reads; any table value not listed, DB_BGM included, falls to the Bgm table.
  cDataBase& d = const_cast<cDataBase&>(db);
  switch (table) {
    case DB_ANIME_SET:
      return d.m_AnimeSet[0].m_strName;
    case DB_ANIME:
      return d.m_Anime[0].m_strName;
    case DB_BMP_CHARA_EXC:
      return d.m_BmpCharaExc[0].m_strName;
    case DB_SWORD_TYPE:
      return d.m_SwordType[0].m_strName;
    case DB_EFFECT:
      return d.m_Effect[0].m_strName;
    case DB_CHARA_EFFECT:
      return d.m_CharaEffect[0].m_strName;
    case DB_SCR_EFFECT:
      return d.m_ScrEffect[0].m_strName;
    case DB_PICTURE:
      return d.m_Picture[0].m_strName;
    case DB_SOUND:
      return d.m_Sound[0].m_strName;
    default:
      return d.m_Bgm[0].m_strName;
  }
}

class DataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    ASSERT_TRUE(platform::MakeHostFolder("data"));
    ASSERT_TRUE(platform::MakeHostFolder("data\\database"));
    WriteAllTables();
  }
  cTempFolder folder;
};

TEST_F(DataBaseTest, Defaults) {
  cDataBase db;
  // Default sizes by table index. For Bgm, with two entries, index 1 is kept while 2 and -1 fall
  // back to 0, and a table index past the last also gives 0.
  const int sizes[DB_TABLE_COUNT] = {1, 2, 2, 1, 2, 2, 2, 2, 2, 2};
  for (int t = 0; t < DB_TABLE_COUNT; ++t) EXPECT_EQ(db.TableSize(t), sizes[t]) << t;
  EXPECT_EQ(db.m_Anime[0].m_strName, "なし");
  EXPECT_EQ(db.m_Anime[1].m_strName, "アクションA");
  EXPECT_EQ(db.m_AnimeSet[0].m_Anime.size(), 4u);
  EXPECT_EQ(db.m_SwordType[0].m_Frames[0].m_nTime, 1);
  EXPECT_EQ(db.m_Bgm[1].m_nVolume, 100);
  EXPECT_TRUE(db.m_CharaEffectWork.empty());
  EXPECT_EQ(db.ClampIndex(DB_BGM, 1), 1);
  EXPECT_EQ(db.ClampIndex(DB_BGM, 2), 0);
  EXPECT_EQ(db.ClampIndex(DB_BGM, -1), 0);
  EXPECT_EQ(db.ClampIndex(DB_TABLE_COUNT, 0), 0);
}

TEST_F(DataBaseTest, LoadsEveryTable) {
  cDataBase db;
  ASSERT_EQ(db.Load(), 1);
  for (int t = 0; t < DB_TABLE_COUNT; ++t) {
    EXPECT_EQ(db.TableSize(t), t == DB_ANIME ? 1 : 3) << t;
    // Every loaded entry has a name, so a non-empty name means the file was read and not left at
    // its defaults.
    EXPECT_NE(FirstName(db, t), "") << t;
  }
  EXPECT_EQ(db.m_Anime[0].m_strName, "anime0");  // cut to the file's one entry
  // The file wrote kind 5 here, and the load overwrote it.
  EXPECT_EQ(db.m_CharaEffect[0].m_nKind, 0);     // entry 0 is always no effect
  EXPECT_EQ(db.m_ScrEffect[0].m_nKind, 0);
  EXPECT_EQ(db.m_CharaEffect[1].m_nKind, 1);
  db.CopyEffectWork();
  EXPECT_EQ(db.m_ScrEffectWork.size(), 3u);
  EXPECT_EQ(db.m_ScrEffectWork[2].m_strName, "screen2");
}

TEST_F(DataBaseTest, ATableLoadsOnItsOwn) {
  cDataBase db;
  ASSERT_EQ(db.LoadTable(DB_SOUND), 1);
  for (int t = 0; t < DB_TABLE_COUNT; ++t)
    EXPECT_EQ(db.TableSize(t), t == DB_SOUND ? 3 : cDataBase().TableSize(t)) << t;
  EXPECT_EQ(db.m_Sound[2].m_strName, "sound2");
  for (int table : {-1, static_cast<int>(DB_TABLE_COUNT)}) EXPECT_EQ(db.LoadTable(table), 0);
}

TEST_F(DataBaseTest, AFailedTableStopsTheLoadAndKeepsItsDefaults) {
  enum eSpoil { MISSING, NEWER, TRUNCATED, BAD_COUNT, TOO_MANY_FIELDS };
  struct sCase {
    int table;
    eSpoil spoil;
  };
  const std::vector<sCase> cases = {{DB_EFFECT, MISSING},
                                    {DB_ANIME_SET, NEWER},
                                    {DB_BGM, TRUNCATED},
                                    {DB_SWORD_TYPE, BAD_COUNT},
                                    {DB_PICTURE, TOO_MANY_FIELDS}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(testing::Message() << DbTablePath(c.table) << " spoilt " << c.spoil);
    WriteAllTables();
    const std::string path = DbTablePath(c.table);
    // DbTablePath uses backslashes; the bytes are read from the matching host path by the file's
    // base name.
    Bytes bytes = ReadBytes("data/database/" + path.substr(path.rfind('\\') + 1));
    switch (c.spoil) {
      case MISSING:
        platform::RemoveHostFile(path);
        break;
      case NEWER:
        // Changes the version at offset 0, making it 822 as noted, so the file reads as newer than
        // the program.
        bytes[0] = 0x36;
        break;  // version 822
      case TRUNCATED:
        bytes.resize(bytes.size() - 2);
        break;
      case BAD_COUNT:
        // Overwrites two bytes of the entry count at offset 4.
        bytes[4] = 0xFF;
        bytes[5] = 0xFF;
        break;
      case TOO_MANY_FIELDS:
        bytes[8] = 9;
        break;
    }
    // The missing case has already removed its file, so there are no bytes to write back.
    if (c.spoil != MISSING) platform::ReplaceHostFile(path, bytes.data(), bytes.size());

    cDataBase db;
    // A marker that shows whether entry 0 of this table was read before the failure.
    db.m_CharaEffect[0].m_nKind = 3;
    // Left by an earlier refusal: the flag must not colour this message.
    cScopedGlobal leftNewer(g_bNewerDataFile, 1);
    // Tables with a lower index than the spoilt one were read; that table and all later ones keep
    // their defaults.
    EXPECT_EQ(db.Load(), 0);
    for (int t = 0; t < DB_TABLE_COUNT; ++t) {
      if (t < c.table)
        EXPECT_NE(FirstName(db, t), "") << "read before the failure: " << t;
      else
        EXPECT_EQ(db.TableSize(t), cDataBase().TableSize(t)) << "kept defaults: " << t;
    }
    // Entry 0 is not fixed up after a failure: it holds what it held or what was read.
    EXPECT_EQ(db.m_CharaEffect[0].m_nKind, c.table <= DB_CHARA_EFFECT ? 3 : 5);

    // The last failure line must name the table's path at or before it. The newer-version text may
    // appear only for a newer file, even though g_bNewerDataFile was left set to 1.
    const std::string report = ReadText("Report_Game.txt");
    const std::string failed = Utf8(u8"の読み込みに失敗しました！");
    const std::string newer = Utf8(u8"ソフトより上位のバージョンのファイルは使用できません。");
    const std::size_t at = report.rfind(failed);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(report.rfind(path, at), std::string::npos);
    EXPECT_EQ(report.find(newer, at) != std::string::npos, c.spoil == NEWER);
  }
}

// A table read cut short while its file is replaced through a share is read again by its name:
// whole on a later read, it loads with no damage in the report log; cut on every read, the load
// fails as for a damaged table.
TEST_F(DataBaseTest, ATableReadCutShortIsReadAgain) {
  // Static, so that the captureless hook can count down the cut reads still to come.
  static int s_left = 0;
  cScopedGlobal cut(&platform::SetReadEndHook, [](const std::string& host) {
    const bool table = host.find("Bgm.dat") != std::string::npos;
    // Reads of Bgm.dat stop after 10 bytes until s_left reaches zero. Reads of every other file
    // come back whole.
    return table && s_left > 0 ? (--s_left, std::size_t{10}) : platform::kReadsWhole;
  });
  WriteAllTables();
  for (const int cuts : {2, 3}) {
    SCOPED_TRACE(testing::Message() << cuts << " reads cut");
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    s_left = cuts;
    cDataBase db;
    // Fewer cut reads than kDamagedFileReads load once a read comes back whole. At that count, the
    // table fails and the log says it is damaged.
    EXPECT_EQ(db.Load(), cuts < kDamagedFileReads ? 1 : 0);
    // Every cut read was used up, so the table really was read again after each one.
    EXPECT_EQ(s_left, 0);
    EXPECT_EQ(FirstName(db, DB_BGM), cuts < kDamagedFileReads ? "bgm0" : "");
    const std::string report = ReadText("Report_Game.txt");
    EXPECT_EQ(report.find("damaged") != std::string::npos, cuts == kDamagedFileReads) << report;
  }
}

TEST_F(DataBaseTest, TablesAreReadOverTheirEntries) {
  // A Bgm.dat of version 813 stores no volume: entries already there keep theirs, entries
  // the file adds take the default.
  const Bytes bgm = cBytes()
                        .I32(813)
                        .I32(3)
                        .I32(1)
                        .I32(0)
                        .I32(2)
                        .Str("a")
                        .Str("a.mid")
                        .I32(1)
                        .I32(0)
                        .I32(2)
                        .Str("b")
                        .Str("b.mid")
                        .I32(1)
                        .I32(0)
                        .I32(2)
                        .Str("c")
                        .Str("c.ogg")
                        .data;
  WriteBytes("data/database/Bgm.dat", bgm);
  // An empty table keeps an entry 0 for every reference to fall back to.
  WriteBytes("data/database/Sound.dat", cBytes().I32(821).I32(0).data);
  cDataBase db;
  // A version 813 file has no volume field, so this value set before loading must survive the
  // load.
  db.m_Bgm[0].m_nVolume = 55;
  ASSERT_EQ(db.Load(), 1);
  ASSERT_EQ(db.m_Bgm.size(), 3u);
  EXPECT_EQ(db.m_Bgm[0].m_nVolume, 55);
  // Entries the file adds beyond the defaults start with the default volume of 100.
  EXPECT_EQ(db.m_Bgm[2].m_nVolume, 100);
  EXPECT_EQ(db.m_Bgm[2].m_strFile, "c.ogg");
  ASSERT_EQ(db.m_Sound.size(), 1u);
  // A count of 0 still leaves entry 0, holding its default empty file name.
  EXPECT_EQ(db.m_Sound[0].m_strFile, "");
}

TEST_F(DataBaseTest, CarriageReturnsAreStripped) {
  cVector<cDbPicture> pictures(2);
  pictures[1].m_strName = "two\r\nlines";
  WriteTable(DB_PICTURE, pictures);
  // While g_bStripCR is 1, loading turns each \r\n in a string into \n.
  cScopedGlobal stripCR(g_bStripCR, 1);
  cDataBase db;
  ASSERT_EQ(db.Load(), 1);
  EXPECT_EQ(db.m_Picture[1].m_strName, "two\nlines");
}

TEST(AnimeFrameTableTest, StepsLocksAndTerminators) {
  cVector<cDbAnime> anime(4);
  anime[0].m_Frames.resize(2);
  anime[0].m_Frames[1].m_nCell = 7;
  anime[1].m_Frames.resize(4);
  for (int k = 0; k < 4; ++k) {
    anime[1].m_Frames[k].m_nCell = 10 + k;
    anime[1].m_Frames[k].m_nTime = k + 1;
  }
  anime[1].m_Frames[2].m_bLock = 1;
  anime[2].m_Frames.clear();
  // Times past what 32 bits hold in frames wrap, as their 32-bit product with 6 does.
  anime[3].m_Frames.resize(3);
  anime[3].m_Frames[0].m_nTime = 0x7FFFFFFF;
  anime[3].m_Frames[1].m_nTime = 357913942;
  anime[3].m_Frames[2].m_nTime = 715827883;
  AnimeRuns runs;
  // The extra rows show that the table is resized to one run per animation, here 4.
  runs.resize(9);
  BuildAnimeFrameTable(anime, runs);
  ASSERT_EQ(runs.size(), 4u);

  auto steps = [&](int i) {
    std::vector<std::vector<int>> out;
    for (const sAnimeFrame& f : runs[i]) out.push_back({f.nFrame, f.nDuration, f.bLock});
    return out;
  };
  using Steps = std::vector<std::vector<int>>;
  EXPECT_EQ(steps(0), (Steps{{0, 0, 1}, {7, 0, 1}, {-2, 0, 1}}));
  // Each duration is the time times 6: times 1 to 4 give 6, 12, 18 and 24. The lock set on step 2
  // stays on for the step after it.
  EXPECT_EQ(steps(1), (Steps{{10, 6, 0}, {11, 12, 0}, {12, 18, 1}, {13, 24, 1}, {-4, 0, 0}}));
  EXPECT_EQ(steps(2), (Steps{{-4, 0, 0}}));
  // 0x7FFFFFFF times 6 is 3 times 2^32 minus 6, which wraps to -6. 357913942 times 6 is 2^31 plus
  // 4, which reads as -2147483644. 715827883 times 6 is 2^32 plus 2, which gives 2.
  EXPECT_EQ(runs[3][0].nDuration, -6);
  EXPECT_EQ(runs[3][1].nDuration, -2147483644);
  EXPECT_EQ(runs[3][2].nDuration, 2);

  // The sequences play as the sequencer runs them: a one-shot animation ends with -4.
  cAnime player;
  player.Init(runs);
  player.Set(1, 1);
  int last = 0;
  // Animation 1 lasts 6 + 12 + 18 + 24 = 60 ticks, so the 60th Update reaches its -4 end.
  for (int tick = 0; tick < 6 * 10; ++tick) last = player.Update();
  EXPECT_EQ(last, -4);
  // An empty animation can be set, and its first Update already returns the end marker.
  EXPECT_EQ(player.Set(2, 1), 1);
  EXPECT_EQ(player.Update(), -4);
}

}  // namespace
