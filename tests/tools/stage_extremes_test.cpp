// Every value a stage file holds (see stage_field_walk.h), set to the ends of its range (and
// -1, 0, 1; a double to what no 32-bit integer holds), four fields to a case, and each 32-bit
// value or double also to the values a step short of the range (see range_ends.h), eight to a
// case; then the stage loaded as the player loads it and played in the real player on the
// sample game's pictures with random keys: the hero, characters with every character effect on
// sheets with their own cell size, a command of every kind, shots carrying items, summons, items
// and image layers are all in view. Under the sanitizers any arithmetic that a value can carry out
// of range stops the run, and the case it stopped in is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "content/command_tables.h"
#include "content/palette.h"
#include "foundation/file_data.h"
#include "objects/chara.h"
#include "objects/item.h"
#include "objects/object_lists.h"
#include "platform/close_request.h"
#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/input.h"
#include "play/play_graphics.h"
#include "play/play_scene.h"
#include "play/scene_manager.h"
#include "play/stage_setup.h"
#include "play/stage_start.h"
#include "project/database.h"
#include "project/effect_records.h"
#include "project/paths.h"
#include "project/stage.h"
#include "project/system_bitmaps.h"
#include "stages/heavy_stage.h"
#include "stages/plain_stage.h"
#include "tests/support/empty_queue.h"
#include "tests/support/range_ends.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/stage_field_walk.h"
#include "tools/sample_game.h"
#include "tools/sample_run.h"
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Frames after each load: the start, then play long enough for the commands' first round,
// shots to fly and meet, summons to appear and the character effects to run some steps. The
// sanitizer build, some fifteen times slower, plays the start and five frames: each value is
// still set up, stepped through twenty sub-steps a frame with shots fired, and drawn with
// everything in view.
constexpr int kFrames = kSanitizedBuild ? 6 : 32;
// The fields are shared out over this many tests, which run side by side.
constexpr int kShards = kSanitizedBuild ? 8 : 4;
// Fields set at once in one case: loading and setting up the stage costs a case most of its
// time. A sanitizer's report names the code, and the case it stopped in names the fields.
// Values a step short of the range end up out of it only through arithmetic of the game's, so
// more of them share a case.
constexpr std::size_t kBatch = 4;
constexpr std::size_t kStepBatch = 8;
// Tenths of a second after which the commands that end a character's or the stage's play run:
// in the last frames of a case.
constexpr int kLastFrames = (kFrames - 2) / 6;
// The first system surface of the background layers.
constexpr int kFirstLayerSurface = 55;
constexpr const char* kStageFile = "data\\stg4\\edge.stg4_001";
constexpr const char* kStageName = "data\\stg4\\edge.stg4";

cEdCmd WithMove(int kind, int tenths, int speed) {
  cEdCmd cmd = Command(kind, tenths);
  NewMove(cmd.m_pMove);
  cmd.m_pMove->m_sSpeed = static_cast<std::int16_t>(speed);
  return cmd;
}

// A shot command: count shots of graphic 1 carrying the stage palette's item 1.
cEdCmd ShotCommand(int kind, int count) {
  cEdCmd cmd = Command(kind, 1);
  NewShot(cmd.m_pShot);
  cEdShot& s = *cmd.m_pShot;
  s.m_nCount = static_cast<std::int8_t>(count);
  s.m_sSpeed = 30;
  s.m_sGraphic = 1;
  s.m_nSizeFactor = 1;
  s.m_bLifetime = 1;
  s.m_sLifetime = 15;
  s.m_nPower = 1;
  s.m_nItemPalette = PALETTE_STAGE;
  s.m_sItemIndex = 1;
  s.m_nSummonPalette = SUMMON_STAGE;
  s.m_sSummonIndex = 1;
  return cmd;
}

// The case being played, printed when a sanitizer stops the run: its report names the code,
// this the value.
char g_szCase[256];
void NameCase(const std::string& name) {
  std::snprintf(g_szCase, sizeof g_szCase, "%s", name.c_str());
}
#if defined(__SANITIZE_ADDRESS__)
void PrintCase() {
  if (g_szCase[0]) std::fprintf(stderr, "stopped in the case: %s\n", g_szCase);
}
// Each sanitizer library gcc links keeps its own list of what to call before it stops the run.
const bool g_bCaseNamedOnDeath = [] {
  __sanitizer_set_death_callback(PrintCase);
  if (void* ubsan = dlopen("libubsan.so.1", RTLD_NOLOAD | RTLD_LAZY))
    if (void* set = dlsym(ubsan, "__sanitizer_set_death_callback"))
      reinterpret_cast<void (*)(void (*)())>(set)(PrintCase);
  return true;
}();
#endif

// A placed character (control 0 the hero) kept active wherever it is.
cEdChara Placed(int control, int column, int row) {
  cEdChara c = Chara(control, column, row);
  c.m_nActiveRange = 3;
  return c;
}

// A character with a flow for each command kind: the moves with a move, the shots, sword and
// summons with a shot, the loop with a condition list. The kinds that end the character's or
// the stage's play (a status set to 0 takes its life) come last, after a wait, in the last
// frames a case plays: each flow before them starts in the same pass.
cEdChara CommandCarrier() {
  cEdChara carrier = Placed(1, 16, 12);
  const auto last = [](int kind) {
    return kind == CMD_STAGE_CLEAR || kind == CMD_STATUS_OP || kind == CMD_STATUS_OP2;
  };
  for (int pass = 0; pass < 2; ++pass)
    for (int kind = CMD_WAIT; kind < CMD_KIND_COUNT; ++kind) {
      // The vanishing stands on another character: the carrier's life ends first.
      if (kind == CMD_VANISH || last(kind) != (pass == 1)) continue;
      cEdCmd cmd = Command(kind, 1);
      if (kind >= CMD_MOVE_LINE && kind <= CMD_MOVE_STOP) {
        NewMove(cmd.m_pMove);
        cmd.m_pMove->m_sSpeed = 6;
      }
      if (kind >= CMD_SHOT && kind <= CMD_SUMMON_ITEM) cmd = ShotCommand(kind, 1);
      if (kind == CMD_LOOP) {
        NewCondList(cmd.m_pCondList);
        cmd.m_pCondList->m_bEnabled = 1;
        cmd.m_pCondList->m_Conds.emplace_back().m_nKind = COND_STAGE_VAR;
      }
      // A message or picture that stops the game waits out its time (none), never a press of
      // the button: the keys a case holds do not change while the game stands still.
      if (kind == CMD_MESSAGE) cmd.m_Params[6] = 2;
      if (kind == CMD_PICTURE) cmd.m_Params[8] = 2;
      // A screen colour change at half strength, and at once back to normal: a colour over the
      // whole screen in every frame would cost the sanitizer build more than the rest of a case.
      if (kind == CMD_SCREEN_COLOR) cmd.m_Params[3] = 50;
      // Each runs once a case: a wait that stops the game runs paced, in real time.
      const cEdCmd rest = Command(CMD_WAIT, 100);
      cEdFlow flow = pass == 0 ? AlwaysFlow({cmd, rest})
                               : AlwaysFlow({Command(CMD_WAIT, kLastFrames), cmd, rest});
      // All but the last kinds run once more in the same step, from the next flow, so that what
      // the first left (a value carried far, a state) meets the second: the walk varies the
      // first of a kind, the second keeps its values.
      if (pass == 0 && kind != CMD_GAME_WAIT) {
        cEdCmd again = cmd;
        if (kind == CMD_SCREEN_COLOR) again.m_Params[4] = 1;
        carrier.m_Flows.push_back(flow);
        flow = AlwaysFlow({again, rest});
      }
      // The game wait, whose every run stops the game for some frames of real time, is loaded
      // and checked but runs only when stage variable 0 is 1 (never, here).
      if (kind == CMD_GAME_WAIT) {
        cEdCond& never = flow.m_Conds.emplace_back();
        never.m_nKind = COND_STAGE_VAR;
        never.m_nConst = 1;
      }
      carrier.m_Flows.push_back(flow);
    }
  return carrier;
}

// The first character effect entry of the test's database (one entry of each kind follows).
constexpr int kFirstEffect = 2;
constexpr int kEffectKinds = CHARA_EFFECT_BLUR;

// The stage: 20 x 15 cells with a floor, the hero (placement 0) that shoots, the character
// whose fields are walked (placement 1, on the dedicated sheet with its own cell size, with
// moving, shooting, effect, status and summoning commands), four more on that sheet running
// other effects, an item and a block holding an item.
cStage BaseStage() {
  SetPlainStage();
  cStage st = g_Stage;
  st.m_bStartCaption1 = st.m_bStartCaption2 = 0;
  st.m_PalItems.resize(2);
  st.m_PalItems[1].m_sGraphic = 1;
  st.m_PalCharas.resize(2);
  st.m_PalCharas[1] = Placed(1, 0, 0);
  st.m_PalCharas[1].m_Flows.push_back(AlwaysFlow({WithMove(CMD_MOVE_LINE, 5, 10)}));
  st.m_PalBlocks.resize(2);
  st.m_PalBlocks[1].m_sGraphic = 2;
  // The block whose fields are walked stands first.
  cEdBlock& special = st.m_PlacedBlocks.emplace_back();
  special.m_sPosX = 9;
  special.m_sPosY = 10;
  special.m_sGraphic = 2;
  special.m_nEffect = BLOCK_EFFECT_JUMP;
  special.m_nEffectValue = 20;
  special.m_nItemPalette = PALETTE_STAGE;
  special.m_sItemIndex = 1;
  for (int column = 0; column < 20; ++column) {
    cEdBlock& floor = st.m_PlacedBlocks.emplace_back();
    floor.m_sPosX = static_cast<std::int16_t>(column);
    floor.m_sPosY = 14;
    floor.m_sGraphic = 1;
  }

  cEdChara hero = Placed(0, 2, 12);
  hero.m_Flows.push_back(AlwaysFlow({ShotCommand(CMD_SHOT, 2), Command(CMD_WAIT, 2)}));
  // A jump on the first button, held or not.
  cEdFlow keyed = AlwaysFlow({Command(CMD_JUMP, 1)});
  cEdKeyCond& key = keyed.m_KeyConds.emplace_back();
  key.m_Keys[4] = KEY_PRESSED;
  key.m_Keys[5] = KEY_RELEASED;
  hero.m_Flows.push_back(keyed);
  st.m_PlacedCharas.push_back(hero);

  cEdChara walked = Placed(1, 12, 12);
  walked.m_nGraphicKind = GRAPHIC_DEDICATED;
  walked.m_sCharaEffect = kFirstEffect + CHARA_EFFECT_WAVE_H - 1;
  walked.m_bCharaEffectRepeat = 1;
  walked.m_sDeathEffect = 1;
  walked.m_nMaxHP = 5;
  walked.m_nPower = 1;
  cEdCmd effect = Command(CMD_CHARA_EFFECT, 2);
  effect.m_Params[0] = kFirstEffect + CHARA_EFFECT_ZOOM - 1;
  cEdCmd status = Command(CMD_STATUS_OP, 1);
  cEdCmd summonChara = ShotCommand(CMD_SUMMON_CHARA, 1);
  cEdCmd summonItem = ShotCommand(CMD_SUMMON_ITEM, 1);
  walked.m_Flows.push_back(AlwaysFlow({WithMove(CMD_MOVE_GROUND, 3, 8), Command(CMD_JUMP, 1)}));
  walked.m_Flows.push_back(AlwaysFlow({ShotCommand(CMD_SHOT, 3), Command(CMD_WAIT, 1)}));
  walked.m_Flows.push_back(AlwaysFlow({effect, status, Command(CMD_WAIT, 2)}));
  walked.m_Flows.push_back(AlwaysFlow({summonChara, summonItem, Command(CMD_WAIT, 3)}));
  // A flow that runs when any condition of every kind holds.
  cEdFlow conditional = AlwaysFlow({Command(CMD_TURN, 1), Command(CMD_WAIT, 1)});
  conditional.m_nCondMode = COND_MODE_ANY;
  for (int kind = COND_COMMON_VAR; kind <= COND_DISTANCE; ++kind) {
    cEdCond& cond = conditional.m_Conds.emplace_back();
    cond.m_nKind = static_cast<std::int8_t>(kind);
    cond.m_nConst = 2;
    cond.m_nRandHigh = 5;
  }
  walked.m_Flows.push_back(conditional);
  st.m_PlacedCharas.push_back(walked);
  for (int i = 0; i < 4; ++i) {
    cEdChara other = Placed(1, 4 + 3 * i, 8 + (i & 1));
    other.m_nGraphicKind = GRAPHIC_DEDICATED;
    other.m_nFlyMode = 2;
    other.m_nScale = static_cast<std::uint8_t>(1 + (i & 1));
    other.m_sCharaEffect = static_cast<std::int16_t>(kFirstEffect + (i * 4 + 1) % kEffectKinds);
    other.m_bCharaEffectRepeat = 1;
    cEdCmd next = Command(CMD_CHARA_EFFECT, 3);
    next.m_Params[0] = kFirstEffect + (i * 4 + 3) % kEffectKinds;
    other.m_Flows.push_back(AlwaysFlow({next, WithMove(CMD_MOVE_LINE, 3, 5)}));
    if (i == 0)
      other.m_Flows.push_back(AlwaysFlow({Command(CMD_WAIT, kLastFrames), Command(CMD_VANISH, 0)}));
    st.m_PlacedCharas.push_back(other);
  }
  st.m_PlacedCharas.push_back(CommandCarrier());
  cEdItem& item = st.m_PlacedItems.emplace_back();
  item.m_sPosX = 6;
  item.m_sPosY = 12;
  item.m_sGraphic = 1;
  item.m_nTakeMode = TAKE_ALWAYS;
  cEdCmd take = Command(CMD_STATUS_OP, 0);
  take.m_nCmdSet = CMDSET_ITEM;
  take.m_nKind = static_cast<std::int8_t>(CMD_STATUS_OP - kItemCmdKindOffset);
  take.m_Params.assign(static_cast<std::size_t>(CmdParamCount(CMDSET_ITEM, take.m_nKind)), 0);
  item.m_Cmds.push_back(take);
  cEdCmd change = Command(0, 0);
  change.m_nCmdSet = CMDSET_ITEM;
  change.m_nKind = ITEMCMD_FLOW_CHANGE;
  change.m_Params.assign(static_cast<std::size_t>(CmdParamCount(CMDSET_ITEM, change.m_nKind)), 0);
  change.m_Flows.push_back(AlwaysFlow({Command(CMD_JUMP, 1)}));
  item.m_Cmds.push_back(change);
  // A colour, a picture scrolled with the map and one scrolling by itself over the map.
  st.m_BackLayers.resize(3);
  st.m_BackLayers[0].m_bAutoX = 1;
  for (int i = 1; i <= 2; ++i) {
    cStageBackLayer& layer = st.m_BackLayers[i];
    layer.m_bFill = 0;
    layer.m_strImage = "背景その1.bmp";
    layer.m_dSpeedX = 0.5;
    layer.m_dSpeedY = 0.25;
  }
  st.m_BackLayers[2].m_nPass = 1;
  st.m_BackLayers[2].m_bAutoX = st.m_BackLayers[2].m_bAutoY = 1;
  // Names of stage variables, one of them empty.
  st.m_VarNames.resize(3);
  st.m_VarNames[0].m_strName = "残り時間";
  st.m_VarNames[2].m_strName = "key";
  return st;
}

template <class T>
void SaveTable(cVector<T>& table, int pathIndex) {
  DataFilePtr file = DataFileOpenWrite(g_PathTable[pathIndex]);
  ASSERT_TRUE(file);
  WriteRecordList(*file, table);
  ASSERT_TRUE(DataFileClose(file));
}

// The sample game with a dedicated sheet of 2-block cells and a character effect of every
// kind, written into a fresh folder and started on the base stage, in its play phase.
class StageExtremes : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeSampleGame("."));
    // The writer leaves the sample's tables in the database.
    cDbBmpCharaExc& sheet = g_DataBase.m_BmpCharaExc.emplace_back();
    sheet.m_strName = "Large";
    sheet.m_strFile = "bmp\\Character1.bmp";
    sheet.m_bLargeCell = 1;
    sheet.m_nCellBlocks = 2;
    g_DataBase.m_CharaEffect.resize(kFirstEffect);
    for (int kind = 1; kind <= kEffectKinds; ++kind) {
      cDbCharaEffect& e = g_DataBase.m_CharaEffect.emplace_back();
      e.m_nKind = kind;
      const int params[5] = {5, 40, 24, 3, 4};
      std::copy(std::begin(params), std::end(params), e.m_nParam);
    }
    ASSERT_NO_FATAL_FAILURE(SaveTable(g_DataBase.m_BmpCharaExc, PATH_DEFAULT_DB_CHARA_BMP));
    ASSERT_NO_FATAL_FAILURE(SaveTable(g_DataBase.m_CharaEffect, PATH_DEFAULT_DB_CHARA_EFFECT));
    ASSERT_TRUE(platform::CopyHostFolder("default", "data"));
    m_Base = BaseStage();
    ASSERT_TRUE(cStage(m_Base).SaveFile(kStageFile));
    m_Walk.emplace(m_Base);
    ASSERT_TRUE(run.Start(kStageName)) << Last();
    ASSERT_GE(run.RunUntil(InPlayPhase, 300, [](int) { return std::vector<int>{}; }), 0) << Last();
    // The dedicated sheet is there to draw from.
    ASSERT_FALSE(g_CharaExcSurfaces.empty());
    ASSERT_GT(g_CharaExcSurfaces[0].nWidth, 0);
  }

  static bool InPlayPhase() {
    return g_SceneManager.m_nScene == SCENE_PLAY && g_pPlayScene &&
           g_pPlayScene->m_nPhase == PLAYPHASE_PLAY;
  }
  std::string Last() const { return run.Messages().empty() ? "" : run.Messages().back(); }

  // What a case showed: whether the stage was refused (a file the loader refuses, a set-up
  // that fails), frames in the play phase, and the most shots, characters, items and running
  // character effects seen at once.
  struct sSeen {
    int refused = 0, frames = 0, shots = 0, charas = 0, items = 0, effects = 0;
    void Add(const sSeen& o) {
      refused += o.refused;
      frames += o.frames;
      shots = std::max(shots, o.shots);
      charas = std::max(charas, o.charas);
      items = std::max(items, o.items);
      effects = std::max(effects, o.effects);
    }
  };

  // A refusal is reported, and in a test play asks the program to end: the next case is
  // another start.
  static bool Refused(sSeen& seen) {
    ++seen.refused;
    platform::ResetCloseRequest();
    cEmptyQueue::Drain();
    return g_pPlayScene != nullptr;
  }

  // The stage file with one field changed, loaded as a test play loads its file, set up again
  // as a retry does (the play scene and its pictures stay) and played on random keys. False
  // when the play scene is gone.
  bool Play(const cStage& stage, std::uint32_t seed, sSeen& seen) {
    {
      // Written as the editor writes it, without the safe replace's flush: the cases are many.
      DataFilePtr file = DataFileOpenWrite(kStageFile);
      if (!file) return false;
      cStage(stage).Write(*file);
      WriteBytes(platform::HostPath(kStageFile), file->Bytes());
    }
    if (!StartStageFile(kStageName, 1)) return Refused(seen);
    if (!g_pPlayScene) return false;
    SetStage(1, 1);
    g_pPlayScene->m_nPhase = PLAYPHASE_START;
    std::mt19937 random(seed);
    std::vector<int> keys;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame % 3 == 0) keys = KeysOfBits(random());
      if (!run.Frame(keys)) return Refused(seen);
      if (!InPlayPhase()) continue;
      ++seen.frames;
      int effects = 0;
      for (const cChara& chara : g_CharaList) effects += chara.m_CharaEffect.m_nEntry != 0;
      seen.effects = std::max(seen.effects, effects);
      seen.shots = std::max(seen.shots, static_cast<int>(g_pPlayScene->m_ShotList.size()));
      seen.charas = std::max(seen.charas, static_cast<int>(g_CharaList.size()));
      seen.items = std::max(seen.items, static_cast<int>(g_ItemList.size()));
    }
    return true;
  }

  // The base stage with each field of the batch (numbered as the walk numbers them) set to
  // the k-th end of its range or the k-th step short of it, played, and the fields put back.
  // The number of fields set (a double has more ends than an integer, a narrow integer no
  // steps): 0 plays nothing.
  int PlayCase(const std::vector<std::size_t>& batch, bool step, std::size_t k, std::uint32_t seed,
               sSeen& seen) {
    std::string name;
    std::vector<std::pair<const sFileField*, std::uint64_t>> kept;
    for (std::size_t i : batch) {
      const sFileField& field = m_Walk->Fields()[i];
      const std::vector<sFieldValue> values = FieldValuesOf(field.size);
      const std::size_t at = FieldValueIndex(field.size, step, k);
      if (at >= values.size()) continue;
      std::uint64_t old = 0;
      std::memcpy(&old, field.p, static_cast<std::size_t>(field.size));
      kept.emplace_back(&field, old);
      std::memcpy(field.p, values[at].bytes, static_cast<std::size_t>(field.size));
      name += (kept.size() > 1 ? "; " : "") + field.name + " = " + values[at].text;
    }
    if (kept.empty()) return 0;
    SCOPED_TRACE(name);
    NameCase(name);
    EXPECT_TRUE(Play(m_Base, seed, seen)) << "the play scene is gone: " << Last();
    for (const auto& [field, old] : kept)
      std::memcpy(field->p, &old, static_cast<std::size_t>(field->size));
    return static_cast<int>(kept.size());
  }

  cTempFolder m_Folder;
  cHeadlessRun run;
  cStage m_Base;
  // The fields of m_Base; each case changes some and puts them back.
  std::optional<cStageFieldWalk> m_Walk;
};

TEST_P(StageExtremes, EveryFieldAtEveryEndLoadsAndPlays) {
  // The base stage itself shows everything the cases are meant to meet.
  sSeen base;
  ASSERT_TRUE(Play(m_Base, 0, base));
  EXPECT_EQ(base.refused, 0) << Last();
  EXPECT_GE(base.frames, kFrames - 1);
  EXPECT_GE(base.shots, 3);
  EXPECT_GE(base.charas, 5);
  EXPECT_GE(base.items, 1);
  EXPECT_GE(base.effects, 3);
  for (int i = 1; i <= 2; ++i) EXPECT_GT(g_SystemSurface[kFirstLayerSurface + i].nWidth, 0);
  // The second command of a kind ran: the screen colour is on its way back to normal.
  EXPECT_EQ(g_pPlayScene->m_Flash.m_bBackToNormal, 1);

  const std::size_t count = m_Walk->Fields().size();
  std::vector<std::size_t> mine;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < count; i += kShards)
    mine.push_back(i);
  ASSERT_FALSE(mine.empty());
  std::uint32_t seed = 1;
  int cases = 0, alone = 0, values = 0, played = 0;
  sSeen all;
  for (bool step : {false, true}) {
    for (std::size_t k = 0; k < (step ? MostRangeSteps() : MostRangeEnds()); ++k) {
      // The shard's fields that take this value, in batches of fields far apart in the list.
      std::vector<std::size_t> having;
      for (std::size_t i : mine) {
        const int size = m_Walk->Fields()[i].size;
        if (FieldValueIndex(size, step, k) < FieldValuesOf(size).size()) having.push_back(i);
      }
      const std::size_t most = step ? kStepBatch : kBatch;
      const std::size_t batches = (having.size() + most - 1) / most;
      for (std::size_t b = 0; b < batches; ++b) {
        std::vector<std::size_t> batch;
        for (std::size_t i = b; i < having.size(); i += batches) batch.push_back(having[i]);
        sSeen seen;
        const int set = PlayCase(batch, step, k, seed++, seen);
        ++cases;
        values += set;
        // A value that stops the stage from playing could hide what the others do: each is
        // played again alone.
        if (set > 1 && (seen.refused > 0 || seen.frames == 0)) {
          for (std::size_t field : batch) {
            sSeen one;
            alone += PlayCase({field}, step, k, seed++, one);
            seen.Add(one);
          }
        }
        if (HasFatalFailure()) return;
        played += seen.frames > 0;
        all.Add(seen);
      }
    }
  }
  NameCase("");
  // Most values play: a file refused or a hero lost at once leaves the others to cover.
  EXPECT_GT(played, cases / 2) << played << " of " << cases << " cases reached play";
  std::printf(
      "%zu of %zu fields, %d values in %d cases and %d cases of one value, "
      "%d refused, %d played, %d frames of play; at most %d shots, %d characters, "
      "%d items, %d character effects\n",
      mine.size(), count, values, cases, alone, all.refused, played, all.frames, all.shots,
      all.charas, all.items, all.effects);
}

std::string ShardName(const ::testing::TestParamInfo<int>& info) {
  return "Part" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Fields, StageExtremes, ::testing::Range(0, kShards), ShardName);

// The walk knows every value the stage file holds: with the bytes of counts, strings, header
// and trailer it accounts for the whole file the writer makes, and the stage it walks holds
// what the cases are meant to vary.
TEST(StageFieldWalk, AccountsForEveryByteOfTheFileAndCoversEveryKind) {
  cStage stage = BaseStage();
  // Records whose only value is a name count too.
  ASSERT_EQ(stage.m_VarNames.size(), 3u);
  const cStageFieldWalk walk(stage);
  cDataFile file("walk");
  file.WriteInt(kDataVersion);
  cStage(stage).Write(file);
  EXPECT_EQ(walk.Bytes(), file.Bytes().size());

  std::set<std::string> names;
  int doubles = 0;
  for (const sFileField& field : walk.Fields()) {
    names.insert(field.name);
    doubles += field.size == 8;
  }
  // The stage's six doubles, each layer's four and one of each move command's move.
  EXPECT_EQ(doubles, 6 + 3 * 4 + (CMD_MOVE_STOP - CMD_MOVE_LINE + 1));
  auto has = [&](const std::string& prefix) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
  };
  std::vector<std::string> wanted = {
      "stage field",          "result switch 4",   "erase area 0",         "erase area 1",
      "erase area 2",         "erase area 3",      "erase area 4",         "palette block field",
      "palette character",    "palette item",      "block field",          "hero field",
      "character field",      "character inherit", "item field",           "layer 1 field",
      "layer 2 field",        "flow field",        "key condition field",  "key condition key 18",
      "condition list field", "command 1.1 field", "command 1.7 parameter"};
  for (int kind = COND_COMMON_VAR; kind <= COND_DISTANCE; ++kind)
    wanted.push_back("condition of kind " + std::to_string(kind) + " field");
  for (int kind = CMD_WAIT; kind < CMD_KIND_COUNT; ++kind) {
    wanted.push_back("command 0." + std::to_string(kind) + " field");
    if (CmdParamCount(CMDSET_CHARA, kind) > 0)
      wanted.push_back("command 0." + std::to_string(kind) + " parameter");
  }
  for (int kind = CMD_MOVE_LINE; kind <= CMD_MOVE_STOP; ++kind)
    wanted.push_back("command 0." + std::to_string(kind) + " move field");
  for (int kind = CMD_SHOT; kind <= CMD_SUMMON_ITEM; ++kind)
    wanted.push_back("command 0." + std::to_string(kind) + " shot field");
  for (const std::string& prefix : wanted) EXPECT_TRUE(has(prefix)) << prefix;
  std::printf("%zu fields varied, %d more of the same names counted, %zu bytes\n",
              walk.Fields().size(), walk.Repeats(), walk.Bytes());
}

}  // namespace
