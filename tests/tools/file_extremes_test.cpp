// Every field that the game's other files hold (System.dat, WorldMap.dat, the database tables,
// the common palette, Option.dat, KeyConfig.dat, a story save, a replay and Window.dat) set to
// the ends of its range (both ends of its width, the one after the lowest, -1, 0 and 1; NaN,
// the infinities, +-1e300 and +-3e9 for a double) and, for a 32-bit field or a double, to the
// values a step short of it that the game's arithmetic carries out (see range_ends.h), the
// file written, and the player started on it and played from the title into a stage: a new story
// over the world map, a continued story from the save, or the replay from the title. Under the
// sanitizers any arithmetic that a value carries out of range stops the run.
//
// A start and the way to the stage cost some hundred frames, far more than the field's value
// itself: the fields of one file are played in groups, all of a group at the same end of
// their ranges at once. A group that does not reach the stage's play is split in halves until
// the field that stops it plays alone, so every value of every field plays as far as it lets
// the game go. The fields the way itself depends on (the map's places, the keys) play alone
// from the start, or in the sanitizer build together in one group per value (the map's size,
// which can have the file refused, apart from the places, which need it read).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/palette.h"
#include "foundation/file_data.h"
#include "media/cursor.h"
#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/input.h"
#include "play/input.h"
#include "play/play_scene.h"
#include "play/replay_log.h"
#include "play/scene_manager.h"
#include "project/database.h"
#include "project/option_data.h"
#include "project/paths.h"
#include "project/play_data.h"
#include "project/stage.h"
#include "project/story_save.h"
#include "project/system_data.h"
#include "project/world_map.h"
#include "shell/main_window.h"
#include "shell/title_scene.h"
#include "tests/support/range_ends.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_game.h"
#include "tools/sample_run.h"

namespace {

// Frames of play once the stage's play phase is reached, on random keys. The sanitizer build
// plays the way there and these frames some fifteen times slower.
constexpr int kPlayFrames = kSanitizedBuild ? 4 : 20;
// Fields set at once: the start and the way into the stage are the cost of a case. The
// sanitizer build sets every field of the file at once.
constexpr std::size_t kGroupSize = kSanitizedBuild ? SIZE_MAX : 512;

// A value of the table: the k-th end of a field's range, or the k-th step short of it.
struct sValue {
  bool step;
  std::size_t k;
};

// Sets field to that value and says what it set; false when the field has no such value.
bool PutValue(const sFileField& field, sValue value, std::string& said) {
  const std::vector<sFieldValue> values = FieldValuesOf(field.size);
  const std::size_t at = FieldValueIndex(field.size, value.step, value.k);
  if (at >= values.size()) return false;
  std::memcpy(field.p, values[at].bytes, static_cast<std::size_t>(field.size));
  said += field.name + " = " + values[at].text + "; ";
  return true;
}

// Gathers the fields of records and lists.
class cFields {
 public:
  std::vector<sFileField> out;

  void Bound(cFileData& record, const std::string& name) {
    record.SetupItems(kDataVersion);
    int n = 0;
    for (const sItemInfo& item : record.Items())
      for (int e = 0; e < item.nCount; ++e, ++n)
        out.push_back({static_cast<char*>(item.pField) + e * item.nSize, item.nSize,
                       name + " field " + std::to_string(n)});
  }
  template <class T>
  void Value(T& value, const std::string& name) {
    out.push_back({&value, static_cast<int>(sizeof(T)), name});
  }
  template <class T>
  void Values(cVector<T>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i) Value(list[i], name + " " + std::to_string(i));
  }
  template <class T, class Each>
  void Records(cVector<T>& list, const std::string& name, Each each) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = name + " " + std::to_string(i);
      Bound(list[i], at);
      each(list[i], at);
    }
  }
  template <class T>
  void Records(cVector<T>& list, const std::string& name) {
    Records(list, name, [](T&, const std::string&) {});
  }

  // Records that hold a list of frames.
  template <class T>
  void WithFrames(cVector<T>& list, const std::string& name) {
    Records(list, name,
            [this](T& record, const std::string& at) { Records(record.m_Frames, at + " frame"); });
  }

  void Commands(CmdVector& cmds, const std::string& name) {
    Records(cmds, name, [this](cEdCmd& cmd, const std::string& at) {
      Values(cmd.m_Params, at + " parameter");
      if (cmd.m_pMove) Bound(*cmd.m_pMove, at + " move");
      if (cmd.m_pShot) Bound(*cmd.m_pShot, at + " shot");
      if (cmd.m_pCondList) {
        Bound(*cmd.m_pCondList, at + " conditions");
        Records(cmd.m_pCondList->m_Conds, at + " condition");
      }
    });
  }
  void Flows(FlowVector& flows, const std::string& name) {
    Records(flows, name, [this](cEdFlow& flow, const std::string& at) {
      Records(flow.m_Conds, at + " condition");
      Records(flow.m_KeyConds, at + " key condition");
      Commands(flow.m_Cmds, at + " command");
    });
  }
};

// The file whose fields a test walks.
enum eFile {
  FILE_SYSTEM,
  FILE_WORLD_MAP,
  FILE_DATABASE,
  FILE_PALETTE,
  FILE_OPTION,
  FILE_KEY_CONFIG,
  FILE_STORY,
  FILE_REPLAY,
  FILE_WINDOW,
};

// How a case reaches a stage.
enum eRoute { ROUTE_NEW_STORY, ROUTE_CONTINUE, ROUTE_REPLAY };

constexpr const char* kReplayFile = "edge.rpl4_821";

// One file of the walk: its base contents, a working copy whose fields are set, and its writer.
class cFileKind {
 public:
  virtual ~cFileKind() = default;
  virtual eRoute Route() const { return ROUTE_NEW_STORY; }
  // Reads the base contents from the game folder. False when it cannot.
  virtual bool LoadBase() = 0;
  // The working copy back to the base contents.
  virtual void Reset() = 0;
  // The working copy's fields.
  virtual std::vector<sFileField> Fields() = 0;
  // Writes the working copy over the game's file. False when it cannot.
  virtual bool Save() = 0;
  // Whether the field of that name is known to keep the game from its way into the stage at
  // some of its ends (the way's own places and keys): it plays alone.
  virtual bool Stops(const std::string& /*name*/) const { return false; }
  // Of the fields of the way, the sanitizer build plays together those of one group: a field
  // that has the whole file refused plays apart from the places that need the file read.
  virtual int WayGroup(const std::string& /*name*/) const { return 0; }
};

// A file of one record, read and written as the program does.
template <class T>
class cRecordKind : public cFileKind {
 public:
  using Walk = std::function<void(cFields&, T&)>;
  cRecordKind(std::string path, Walk walk) : m_strPath(std::move(path)), m_Walk(std::move(walk)) {}
  bool LoadBase() override { return m_Base.LoadFile(m_strPath) == 1; }
  void Reset() override { m_Work = m_Base; }
  std::vector<sFileField> Fields() override {
    cFields fields;
    fields.Bound(m_Work, "record");
    m_Walk(fields, m_Work);
    return fields.out;
  }
  bool Save() override { return m_Work.SaveFile(m_strPath) == 1; }

 protected:
  std::string m_strPath;
  Walk m_Walk;
  T m_Base, m_Work;
};

class cSystemKind : public cRecordKind<cSystemData> {
 public:
  cSystemKind()
      : cRecordKind(g_PathTable[PATH_SYSTEM], [](cFields& f, cSystemData& s) {
          f.Values(s.m_InheritAllowed, "carry-over allowed");
          f.Values(s.m_InheritReset, "carry-over reset");
          f.Records(s.m_DisplayItems, "display item");
          f.Values(s.m_nStartLives, "start lives");
          f.Values(s.m_bUnlimitedLives, "unlimited lives");
          f.Records(s.m_RankingSets, "ranking set",
                    [&f](cRankingGenreSet& set, const std::string& at) {
                      f.Values(set.m_Genres, at + " genre");
                    });
          f.Values(s.m_nSceneBgm, "scene music");
          f.Values(s.m_bSceneBgmLoop, "scene music loop");
          f.Records(s.m_TitleMenu, "title menu");
          f.Records(s.m_MapMenu, "map menu");
          f.Records(s.m_OptionMenu, "option menu");
          f.Records(s.m_IniKeys, "ini key");
        }) {}
};

class cWorldMapKind : public cRecordKind<cWorldMapData> {
 public:
  cWorldMapKind()
      : cRecordKind(g_PathTable[PATH_WORLD_MAP], [](cFields& f, cWorldMapData& m) {
          f.Records(m.m_Tiles, "tile");
          f.Values(m.m_Cells, "cell");
          for (auto* points : {&m.m_Points, &m.m_Points2})
            f.Records(*points, points == &m.m_Points ? "point" : "editor point",
                      [&f](cWorldMapPoint& point, const std::string& at) {
                        f.Records(point.m_Links, at + " link");
                      });
        }) {}
  // The sample's map with a background picture, whose place is computed from the view.
  bool LoadBase() override {
    if (!cRecordKind::LoadBase()) return false;
    m_Base.m_bBackPicture = 1;
    m_Base.m_strBackPicture = "bmp\\Title.bmp";
    return true;
  }
  // Written as the file holds it: the editor's writer would first bring the values into the
  // map (and walk every cell of a map of any size).
  bool Save() override {
    DataFilePtr file = DataFileOpenWrite(m_strPath);
    if (!file) return false;
    m_Work.cFileData::Write(*file);
    WriteRecordList(*file, m_Work.m_Tiles);
    WriteValueList(*file, m_Work.m_Cells);
    WriteRecordList(*file, m_Work.m_Points);
    WriteRecordList(*file, m_Work.m_Points2);
    return DataFileClose(file);
  }
  // The map's size and start, whether the tiles block the way (out-of-range cells become tile
  // 0), the stage's point and its link's kind, flag, passage, conditions and stage variant.
  bool Stops(const std::string& name) const override {
    static const std::set<std::string> kWay = {
        "record field 0",          "record field 1",          "record field 4",
        "record field 5",          "tile 0 field 1",          "tile 1 field 1",
        "point 0 field 0",         "point 0 field 1",         "point 0 link 0 field 0",
        "point 0 link 0 field 2",  "point 0 link 0 field 3",  "point 0 link 0 field 6",
        "point 0 link 0 field 7",  "point 0 link 0 field 8",  "point 0 link 0 field 9",
        "point 0 link 0 field 10", "point 0 link 0 field 11", "point 0 link 0 field 12",
        "point 0 link 0 field 13"};
    return kWay.count(name) != 0;
  }
  // The map's size (a map of no size or too large is refused) apart from its places.
  int WayGroup(const std::string& name) const override {
    return name == "record field 0" || name == "record field 1";
  }
};

class cPaletteKind : public cRecordKind<cPalette> {
 public:
  cPaletteKind()
      : cRecordKind(g_PathTable[PATH_COMMON_PALETTE], [](cFields& f, cPalette& p) {
          f.Records(p.m_Blocks, "block", [&f](cEdBlock& block, const std::string& at) {
            f.Values(block.m_Inherit, at + " inherit");
          });
          f.Records(p.m_Charas, "character", [&f](cEdChara& chara, const std::string& at) {
            f.Values(chara.m_Inherit, at + " inherit");
            f.Flows(chara.m_Flows, at + " flow");
          });
          f.Records(p.m_Items, "item", [&f](cEdItem& item, const std::string& at) {
            f.Values(item.m_Inherit, at + " inherit");
            f.Commands(item.m_Cmds, at + " command");
          });
        }) {}
};

class cOptionKind : public cRecordKind<cOptionData> {
 public:
  cOptionKind() : cRecordKind(g_PathTable[PATH_OPTION], [](cFields&, cOptionData&) {}) {}
  // A first start has no options file yet: the defaults are the base.
  bool LoadBase() override { return m_Base.Load() == 1 || !platform::HostFileExists(m_strPath); }
};

class cWindowKind : public cRecordKind<cWindowPos> {
 public:
  cWindowKind() : cRecordKind(g_PathTable[PATH_WINDOW], [](cFields&, cWindowPos&) {}) {}
  bool LoadBase() override {
    m_Base.Set(100, 100, 640, 480, 0);
    return true;
  }
};

// Every database table, each its own file; the walked table is saved alone.
class cDatabaseKind : public cFileKind {
 public:
  bool LoadBase() override { return m_Base.Load() == 1; }
  void Reset() override { m_Work = m_Base; }
  std::vector<sFileField> Fields() override {
    cFields f;
    f.Records(m_Work.m_AnimeSet, "anime set", [&f](cDbAnimeSet& set, const std::string& at) {
      f.WithFrames(set.m_Anime, at + " anime");
    });
    f.WithFrames(m_Work.m_Anime, "anime");
    f.Records(m_Work.m_BmpCharaExc, "character sheet");
    f.WithFrames(m_Work.m_SwordType, "sword type");
    f.WithFrames(m_Work.m_Effect, "effect");
    f.Records(m_Work.m_CharaEffect, "character effect");
    f.Records(m_Work.m_ScrEffect, "screen effect");
    f.Records(m_Work.m_Picture, "picture");
    f.Records(m_Work.m_Sound, "sound");
    f.Records(m_Work.m_Bgm, "music");
    return f.out;
  }
  bool Save() override {
    bool saved = true;
    for (int table = 0; table < DB_TABLE_COUNT; ++table)
      saved = m_Work.VisitTable(table, false, [table](auto& list) {
        DataFilePtr file = DataFileOpenWrite(DbTablePath(table));
        if (!file) return false;
        WriteRecordList(*file, list);
        return DataFileClose(file);
      }) && saved;
    return saved;
  }

 private:
  cDataBase m_Base, m_Work;
};

// The 108 bytes of the key configuration, with the configured bindings switched on.
class cKeyConfigKind : public cFileKind {
 public:
  bool LoadBase() override {
    SetDefaultKeyConfig(m_Base);
    m_Base.m_bUseBinds = 1;
    return true;
  }
  void Reset() override { m_Work = m_Base; }
  std::vector<sFileField> Fields() override {
    cFields f;
    for (int i = 0; i < kKeyBindCount; ++i) {
      const std::string at = "binding " + std::to_string(i);
      f.Value(m_Work.m_Binds[i].nDevice, at + " device");
      f.Value(m_Work.m_Binds[i].nCode, at + " code");
      f.Value(m_Work.m_Binds[i].nUnused, at + " spare");
    }
    f.Value(m_Work.m_nBindCount, "bindings");
    f.Value(m_Work.m_nJoyCount, "joysticks");
    f.Value(m_Work.m_bUseBinds, "use bindings");
    return f.out;
  }
  // The bindings of the keys the way presses (right, up and button 1) and their number.
  bool Stops(const std::string& name) const override {
    for (const char* stop : {"binding 1 ", "binding 2 ", "binding 4 ", "bindings"})
      if (name.rfind(stop, 0) == 0 && name.find("spare") == std::string::npos) return true;
    return false;
  }
  bool Save() override {
    std::vector<std::uint8_t> bytes(sizeof m_Work);
    std::memcpy(bytes.data(), &m_Work, sizeof m_Work);
    WriteBytes(platform::HostPath(g_PathTable[PATH_KEY_CONFIG]), bytes);
    return true;
  }

 private:
  cKeyConfig m_Base, m_Work;
};

void WalkProgress(cFields& f, cPlayData& p, const std::string& name) {
  f.Bound(p, name);
  f.Values(p.m_InheritFlags, name + " carry-over flag");
  f.Records(p.m_InheritSlots, name + " carry-over slot");
  f.Records(p.m_Results, name + " result");
  f.Records(p.m_ChallengeClear, name + " challenge");
  f.Values(p.m_StageClear, name + " stage cleared");
  f.Values(p.m_CommonVar, name + " variable");
}

// The first story slot, saved on the world map of a new story.
class cStoryKind : public cFileKind {
 public:
  eRoute Route() const override { return ROUTE_CONTINUE; }
  bool LoadBase() override { return m_Base.LoadFile(MakeStorySlotPath(0)) == 1; }
  void Reset() override { m_Work = m_Base; }
  std::vector<sFileField> Fields() override {
    cFields f;
    WalkProgress(f, m_Work, "progress");
    return f.out;
  }
  bool Save() override { return m_Work.SaveFile(MakeStorySlotPath(0)) == 1; }
  // The place on the map (fields 1 and 2), the ranking genre (30), which the map's ranking
  // box takes as an index (a genre without a caption closes the game there), and the first
  // stages' cleared flags, two of which make the sample's stage one that is not entered again.
  bool Stops(const std::string& name) const override {
    static const std::set<std::string> kWay = {
        "progress field 1",         "progress field 2",         "progress field 30",
        "progress stage cleared 0", "progress stage cleared 1", "progress stage cleared 2",
        "progress stage cleared 3"};
    return kWay.count(name) != 0;
  }

 private:
  cPlayData m_Base, m_Work;
};

// The sample's recorded replay of its first stage: its key log and its progress record (its
// stage is a stage file's body).
class cReplayKind : public cFileKind {
 public:
  eRoute Route() const override { return ROUTE_REPLAY; }
  bool LoadBase() override {
    const std::string recorded =
        CopyIntoGameFolder(std::string(TW_REPLAY_DIR) + "/stage01.rpl4_821");
    return LoadReplayFile(m_Log, recorded, m_Stage, m_Stage, m_BaseProgress) == 1 &&
           (m_BaseLog = m_Log, true);
  }
  void Reset() override {
    m_Log = m_BaseLog;
    m_Progress = m_BaseProgress;
  }
  std::vector<sFileField> Fields() override {
    cFields f;
    f.Bound(m_Log, "key log");
    f.Values(m_Log.m_DirWords, "direction word");
    f.Values(m_Log.m_ButtonWords, "button word");
    f.Values(m_Log.m_DirRuns, "direction run");
    f.Values(m_Log.m_ButtonRuns, "button run");
    WalkProgress(f, m_Progress, "progress");
    return f.out;
  }
  bool Save() override {
    return SaveReplayFile(m_Log, kReplayFile, m_Stage, m_Stage, m_Progress) == 1;
  }

 private:
  cReplayKeyLog m_BaseLog, m_Log;
  cStage m_Stage;
  cPlayData m_BaseProgress, m_Progress;
};

std::unique_ptr<cFileKind> MakeKind(eFile file) {
  switch (file) {
    case FILE_SYSTEM:
      return std::make_unique<cSystemKind>();
    case FILE_WORLD_MAP:
      return std::make_unique<cWorldMapKind>();
    case FILE_DATABASE:
      return std::make_unique<cDatabaseKind>();
    case FILE_PALETTE:
      return std::make_unique<cPaletteKind>();
    case FILE_OPTION:
      return std::make_unique<cOptionKind>();
    case FILE_KEY_CONFIG:
      return std::make_unique<cKeyConfigKind>();
    case FILE_STORY:
      return std::make_unique<cStoryKind>();
    case FILE_REPLAY:
      return std::make_unique<cReplayKind>();
    case FILE_WINDOW:
      return std::make_unique<cWindowKind>();
  }
  return nullptr;
}

bool InPlay() {
  return g_SceneManager.m_nScene == SCENE_PLAY && g_pPlayScene &&
         g_pPlayScene->m_nPhase == PLAYPHASE_PLAY;
}

// The keys that take the game from the title into the first stage: the title's entry of the
// route, the first slot, then right along the world map onto the stage and yes to its question.
std::vector<int> RouteKeys(eRoute route, int frame) {
  cTitleScene* title = g_SceneManager.m_nScene == SCENE_TITLE
                           ? dynamic_cast<cTitleScene*>(g_SceneManager.m_pTitle)
                           : nullptr;
  if (title && title->m_nPhase == TITLE_MENU) {
    const int wanted = route == ROUTE_CONTINUE ? GAME_CONTINUE : GAME_NEWSTORY;
    const int row = g_Cursor.m_pCur->row;
    const bool on = row >= 0 && row < title->m_nCount && row < 7 && title->m_Entries[row] == wanted;
    if (!on) return frame % 2 ? std::vector<int>{platform::VK_DOWN} : std::vector<int>{};
    return TapButton1(frame);
  }
  if (g_SceneManager.m_nScene == SCENE_WORLDMAP) {
    cScene* map = g_SceneManager.m_pWorldMap;
    if (!map || map->m_nPhase != 2) return {platform::VK_RIGHT};
    // The question reads the keys of the frame that asks it: they wait for the next.
    if (map->m_nStep == 0) return {};
    if (g_Cursor.m_pCur->row != 0)
      return frame % 2 ? std::vector<int>{platform::VK_UP} : std::vector<int>{};
  }
  return TapButton1(frame);
}

// What the walk of a file met.
struct sTally {
  int cases = 0;         // starts of the player
  int fieldEnds = 0;     // field values walked
  int reached = 0;       // of those, the ones that played in the stage
  std::string stoppers;  // of those, the ones that alone keep the game out of the stage
  long frames = 0;       // frames run, all starts included
};

// The ends of the ranges are walked in parts, each a test of its own, so that no one test of a
// large file takes long: part p plays the p-th end and every kParts-th after it.
constexpr std::size_t kParts = 2;

class FileExtremes : public ::testing::TestWithParam<std::tuple<eFile, std::size_t>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeSampleGame("."));
    ASSERT_TRUE(platform::CopyHostFolder("default", "data"));
    CreateWorkFolders();
    m_pKind = MakeKind(std::get<0>(GetParam()));
    if (std::get<0>(GetParam()) == FILE_STORY) {
      ASSERT_NO_FATAL_FAILURE(SaveStory());
    }
    ASSERT_TRUE(LoadBase());
  }

  // A new story's first save, made on the world map.
  void SaveStory() {
    cHeadlessRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_GE(run.RunUntil([] { return g_SceneManager.m_nScene == SCENE_WORLDMAP; }, 900,
                           [](int frame) { return RouteKeys(ROUTE_NEW_STORY, frame); }),
              0);
    DataFilePtr file = DataFileOpenWrite(MakeStorySlotPath(0));
    ASSERT_TRUE(file);
    g_PlayData.Write(*file);
    ASSERT_TRUE(DataFileClose(file));
  }

  // The base is read as the program reads it: with the project's world map and tables loaded.
  bool LoadBase() {
    g_nDataVersion = kDataVersion;
    g_bStripCR = 1;
    if (g_WorldMap.LoadFile(g_PathTable[PATH_WORLD_MAP]) != 1) return false;
    if (g_SystemData.LoadFile(g_PathTable[PATH_SYSTEM]) != 1) return false;
    return m_pKind->LoadBase();
  }

  // One start of the player on the files as they are, played from the title into the stage
  // and on for kPlayFrames frames there. True when the stage's play was reached.
  bool Play(std::uint32_t seed, int bound, sTally& tally) {
    cHeadlessRun run;
    const eRoute route = m_pKind->Route();
    bool reached = false;
    if (run.Start()) {
      const auto keys = [route](int frame) { return RouteKeys(route, frame); };
      int frames = 0;
      if (route == ROUTE_REPLAY) {
        frames = run.RunUntil(
            [] {
              return g_SceneManager.m_pTitle && g_SceneManager.m_pTitle->m_nPhase == TITLE_MENU;
            },
            bound, keys);
        if (frames >= 0 && run.StartReplay(kReplayFile))
          frames = run.RunUntil(InPlay, bound, [](int) { return std::vector<int>{}; });
        else
          frames = -1;
      } else {
        frames = run.RunUntil(InPlay, bound, keys);
      }
      reached = frames >= 0;
      if (reached) {
        m_nRouteFrames = std::max(m_nRouteFrames, run.Frames());
        std::mt19937 random(seed);
        for (int frame = 0; frame < kPlayFrames; ++frame)
          if (!run.Frame(route == ROUTE_REPLAY ? std::vector<int>{} : KeysOfBits(random()))) break;
      }
    }
    if (!reached)
      m_strStopped = "scene " + std::to_string(g_SceneManager.m_nScene) + " phase " +
                     std::to_string(g_SceneManager.m_nScene == SCENE_PLAY && g_pPlayScene
                                        ? g_pPlayScene->m_nPhase
                                        : -1) +
                     " after " + std::to_string(run.Frames()) + " frames" +
                     (run.Messages().empty() ? "" : ", last message: " + run.Messages().back());
    tally.frames += run.Frames();
    ++tally.cases;
    return reached;
  }

  // The fields of group at their end `end`, played together; a group that does not reach the
  // stage is split in halves.
  void PlayGroup(const std::vector<std::size_t>& group, sValue end, sTally& tally,
                 bool split = true) {
    m_pKind->Reset();
    const std::vector<sFileField> fields = m_pKind->Fields();
    std::string values;
    for (std::size_t i : group) PutValue(fields[i], end, values);
    ASSERT_TRUE(m_pKind->Save()) << values;
    SCOPED_TRACE(values);
    if (Play(m_nSeed++, m_nBound, tally)) {
      tally.fieldEnds += static_cast<int>(group.size());
      tally.reached += static_cast<int>(group.size());
      return;
    }
    if (!split) {
      tally.fieldEnds += static_cast<int>(group.size());
      return;
    }
    if (group.size() == 1) {
      ++tally.fieldEnds;
      tally.stoppers += values;
      m_Alone.insert(group.front());
      return;
    }
    const std::size_t half = group.size() / 2;
    PlayGroup({group.begin(), group.begin() + static_cast<std::ptrdiff_t>(half)}, end, tally);
    PlayGroup({group.begin() + static_cast<std::ptrdiff_t>(half), group.end()}, end, tally);
  }

  std::unique_ptr<cFileKind> m_pKind;
  cTempFolder m_Folder;
  std::uint32_t m_nSeed = 1;
  int m_nBound = 0;
  // The fields that kept the game out of the stage at an earlier end: they play alone first.
  std::set<std::size_t> m_Alone;
  int m_nRouteFrames = 0;
  std::string m_strStopped;  // where the last start that did not reach the stage stood
};

TEST_P(FileExtremes, EveryFieldAtEveryEndPlaysIntoAStage) {
  const std::clock_t started = std::clock();
  sTally tally;
  // The base files reach the stage; the frames that took bound the way of every case.
  m_pKind->Reset();
  ASSERT_TRUE(m_pKind->Save());
  m_nBound = 2000;
  ASSERT_TRUE(Play(0, m_nBound, tally))
      << "the unchanged file does not reach the stage: " << m_strStopped;
  // A way that has not reached the stage by then will not.
  m_nBound = m_nRouteFrames + 60;

  m_pKind->Reset();
  const std::vector<sFileField> fields = m_pKind->Fields();
  ASSERT_FALSE(fields.empty());
  // The n-th end of every field at once, in groups: the lowest values of all widths together,
  // and so on, then the n-th step short of the range of every field that takes it. The fields that
  // stopped the way at an earlier end play alone first. The fields that the file's kind names as
  // the way itself play alone too; the sanitizer build plays them together, as far as they let the
  // game go (the map, the keys), so that its time goes to the values that reach the stage.
  std::set<std::size_t> way;
  std::size_t wayFields = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!m_pKind->Stops(fields[i].name)) continue;
    ++wayFields;
    (kSanitizedBuild ? way : m_Alone).insert(i);
  }
  std::vector<sValue> ends;
  for (std::size_t k = 0; k < MostRangeEnds(); ++k) ends.push_back({false, k});
  for (std::size_t k = 0; k < MostRangeSteps(); ++k) ends.push_back({true, k});
  for (std::size_t n = std::get<1>(GetParam()); n < ends.size(); n += kParts) {
    const sValue end = ends[n];
    std::vector<std::size_t> having;
    std::map<int, std::vector<std::size_t>> wayGroups;
    const std::set<std::size_t> alone = m_Alone;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int size = fields[i].size;
      if (FieldValueIndex(size, end.step, end.k) >= FieldValuesOf(size).size()) continue;
      if (way.count(i))
        wayGroups[m_pKind->WayGroup(fields[i].name)].push_back(i);
      else if (alone.count(i))
        ASSERT_NO_FATAL_FAILURE(PlayGroup({i}, end, tally));
      else
        having.push_back(i);
    }
    for (const auto& [group, wayGroup] : wayGroups)
      ASSERT_NO_FATAL_FAILURE(PlayGroup(wayGroup, end, tally, false));
    for (std::size_t first = 0; first < having.size(); first += kGroupSize) {
      const std::size_t last =
          having.size() - first <= kGroupSize ? having.size() : first + kGroupSize;
      ASSERT_NO_FATAL_FAILURE(PlayGroup({having.begin() + static_cast<std::ptrdiff_t>(first),
                                         having.begin() + static_cast<std::ptrdiff_t>(last)},
                                        end, tally));
    }
  }
  // Most values play: a value that keeps the game out of the stage leaves the others.
  EXPECT_GT(tally.reached, tally.fieldEnds / 2)
      << tally.reached << " of " << tally.fieldEnds << " field values reached the stage";
  const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
  std::printf(
      "%zu fields, %d values, %d reached the stage; %d starts, %ld frames (%d to the "
      "stage and %d in it per start), %.1f s of processor time; %zu fields of the way; kept "
      "out of the stage alone: %s\n",
      fields.size(), tally.fieldEnds, tally.reached, tally.cases, tally.frames, m_nRouteFrames,
      kPlayFrames, seconds, wayFields, tally.stoppers.empty() ? "none" : tally.stoppers.c_str());
}

std::string FileName(const ::testing::TestParamInfo<std::tuple<eFile, std::size_t>>& info) {
  static const char* const kNames[] = {"System",    "WorldMap",  "Database", "Palette", "Option",
                                       "KeyConfig", "StorySave", "Replay",   "Window"};
  return std::string(kNames[std::get<0>(info.param)]) + "_Part" +
         std::to_string(std::get<1>(info.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, FileExtremes,
                         ::testing::Combine(::testing::Values(FILE_SYSTEM, FILE_WORLD_MAP,
                                                              FILE_DATABASE, FILE_PALETTE,
                                                              FILE_OPTION, FILE_KEY_CONFIG,
                                                              FILE_STORY, FILE_REPLAY, FILE_WINDOW),
                                            ::testing::Range(std::size_t{0}, kParts)),
                         FileName);

}  // namespace
