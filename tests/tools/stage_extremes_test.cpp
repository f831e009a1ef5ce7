// Every integer a stage file holds for its hero, characters, their commands, moves and shots,
// its items, blocks, scrolling, erase areas and background layer, and the stage's own sizes,
// set one at a time to the ends of its range (and -1, 0, 1), then the stage loaded as the
// player loads it and played in the real player on the sample game's pictures with random
// keys: the hero, characters with every character effect on sheets with their own cell size,
// shots carrying items, summons, and items are all in view. Under the sanitizers any
// arithmetic that a value can carry out of range stops the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "stages/heavy_stage.h"
#include "stages/plain_stage.h"
#include "tests/support/sanitized_build.h"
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
#include "tests/support/empty_queue.h"
#include "tests/support/range_ends.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_game.h"
#include "tools/sample_run.h"

namespace {

// Frames after each load: the start, then play long enough for the commands' first round,
// shots to fly and meet, summons to appear and the character effects to run some steps. The
// sanitizer build, some fifteen times slower, plays the start and two frames: each value is
// still set up, stepped through twenty sub-steps with shots fired, and drawn with everything
// in view.
constexpr int kFrames = kSanitizedBuild ? 3 : 32;
constexpr const char* kStageFile = "data\\stg4\\edge.stg4_001";
constexpr const char* kStageName = "data\\stg4\\edge.stg4";

// The records whose fields a test walks.
enum eRecord {
  REC_STAGE,
  REC_ERASE_AND_LAYER,
  REC_HERO,
  REC_CHARA,
  REC_COMMANDS,
  REC_SHOT,
  REC_ITEM_AND_BLOCK,
};

struct sField {
  void* p;
  int size;  // bytes: 1, 2 or 4
  std::string name;
};

void AddBound(std::vector<sField>& out, cFileData& record, const std::string& name) {
  record.SetupItems(kDataVersion);
  int n = 0;
  for (const sItemInfo& item : record.Items()) {
    for (int e = 0; e < item.nCount; ++e, ++n)
      if (item.nSize <= 4)
        out.push_back({static_cast<char*>(item.pField) + e * item.nSize, item.nSize,
                       name + " field " + std::to_string(n)});
  }
}

template <class T>
void AddValue(std::vector<sField>& out, T& value, const std::string& name) {
  out.push_back({&value, static_cast<int>(sizeof(T)), name});
}

// A definition's bound fields and its map position (and a character's dropped item).
template <class Def>
void AddDefinition(std::vector<sField>& out, Def& def, const std::string& name) {
  AddBound(out, def, name);
  AddValue(out, def.m_sPosX, name + " column");
  AddValue(out, def.m_sPosY, name + " row");
  if constexpr (requires { def.m_nDropItem; }) AddValue(out, def.m_nDropItem, name + " drop");
}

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

// A placed character (control 0 the hero) kept active wherever it is.
cEdChara Placed(int control, int column, int row) {
  cEdChara c = Chara(control, column, row);
  c.m_nActiveRange = 3;
  return c;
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
  for (int column = 0; column < 20; ++column) {
    cEdBlock& floor = st.m_PlacedBlocks.emplace_back();
    floor.m_sPosX = static_cast<std::int16_t>(column);
    floor.m_sPosY = 14;
    floor.m_sGraphic = 1;
  }
  cEdBlock& special = st.m_PlacedBlocks.emplace_back();
  special.m_sPosX = 9;
  special.m_sPosY = 10;
  special.m_sGraphic = 2;
  special.m_nEffect = BLOCK_EFFECT_JUMP;
  special.m_nEffectValue = 20;
  special.m_nItemPalette = PALETTE_STAGE;
  special.m_sItemIndex = 1;

  cEdChara hero = Placed(0, 2, 12);
  hero.m_Flows.push_back(AlwaysFlow({ShotCommand(CMD_SHOT, 2), Command(CMD_WAIT, 2)}));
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
    st.m_PlacedCharas.push_back(other);
  }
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
  st.m_BackLayers.resize(1);
  st.m_BackLayers[0].m_bAutoX = 1;
  return st;
}

// The fields of one record of the stage.
std::vector<sField> FieldsOf(cStage& st, eRecord record) {
  std::vector<sField> out;
  switch (record) {
    case REC_STAGE:
      AddBound(out, st, "stage");
      break;
    case REC_ERASE_AND_LAYER:
      for (int area : {ERASE_CHARA, ERASE_PLAYER_SHOT})
        AddBound(out, st.m_EraseArea[area], "erase area " + std::to_string(area));
      AddBound(out, st.m_BackLayers[0], "layer");
      break;
    case REC_HERO:
      AddDefinition(out, st.m_PlacedCharas[0], "hero");
      break;
    case REC_CHARA:
      AddDefinition(out, st.m_PlacedCharas[1], "character");
      break;
    case REC_COMMANDS: {
      // Every parameter of the character's commands and of the item's, the fields of one
      // command (the shot) and of one move (the walk): the others are the same records.
      cEdChara& walked = st.m_PlacedCharas[1];
      for (std::size_t f = 0; f < walked.m_Flows.size(); ++f)
        for (std::size_t c = 0; c < walked.m_Flows[f].m_Cmds.size(); ++c) {
          cEdCmd& cmd = walked.m_Flows[f].m_Cmds[c];
          for (std::size_t p = 0; p < cmd.m_Params.size(); ++p)
            AddValue(out, cmd.m_Params[p],
                     "flow " + std::to_string(f) + " command " + std::to_string(c) +
                         " parameter " + std::to_string(p));
        }
      for (cEdCmd& cmd : st.m_PlacedItems[0].m_Cmds)
        for (std::size_t p = 0; p < cmd.m_Params.size(); ++p)
          AddValue(out, cmd.m_Params[p], "item command parameter " + std::to_string(p));
      AddBound(out, walked.m_Flows[1].m_Cmds[0], "shot command");
      AddBound(out, *walked.m_Flows[0].m_Cmds[0].m_pMove, "walk");
      break;
    }
    case REC_SHOT:
      AddBound(out, *st.m_PlacedCharas[1].m_Flows[1].m_Cmds[0].m_pShot, "shot");
      break;
    case REC_ITEM_AND_BLOCK:
      AddDefinition(out, st.m_PlacedItems[0], "item");
      AddDefinition(out, st.m_PlacedBlocks.back(), "block");
      break;
  }
  return out;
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
class StageExtremes : public ::testing::TestWithParam<eRecord> {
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

  cTempFolder m_Folder;
  cHeadlessRun run;
  cStage m_Base;
};

TEST_P(StageExtremes, EveryFieldAtEveryEndLoadsAndPlays) {
  cStage stage = m_Base;
  // The base stage itself shows everything the cases are meant to meet.
  sSeen base;
  ASSERT_TRUE(Play(stage, 0, base));
  EXPECT_EQ(base.refused, 0) << Last();
  EXPECT_GE(base.frames, kFrames - 1);
  EXPECT_GE(base.shots, 3);
  EXPECT_GE(base.charas, 5);
  EXPECT_GE(base.items, 1);
  EXPECT_GE(base.effects, 3);

  const std::size_t count = FieldsOf(stage, GetParam()).size();
  ASSERT_GT(count, 0u);
  std::uint32_t seed = 1;
  int cases = 0, played = 0;
  sSeen all;
  for (std::size_t i = 0; i < count; ++i) {
    // Each case starts from the base stage: the field's own record, fresh.
    const int size = FieldsOf(stage, GetParam())[i].size;
    for (std::uint32_t value : RangeEnds(size)) {
      stage = m_Base;
      const sField field = FieldsOf(stage, GetParam())[i];
      PutLowBytes(field.p, field.size, value);
      SCOPED_TRACE(field.name + " = " + std::to_string(static_cast<std::int32_t>(value)));
      sSeen seen;
      ASSERT_TRUE(Play(stage, seed++, seen)) << "the play scene is gone: " << Last();
      ++cases;
      played += seen.frames > 0;
      all.Add(seen);
    }
  }
  // Most values play: a file refused or a hero lost at once leaves the others to cover.
  EXPECT_GT(played, cases / 2) << played << " of " << cases << " cases reached play";
  std::printf("%zu fields, %d cases, %d refused, %d played, %d frames of play; at most %d "
              "shots, %d characters, %d items, %d character effects\n",
              count, cases, all.refused, played, all.frames, all.shots, all.charas, all.items,
              all.effects);
}

std::string RecordName(const ::testing::TestParamInfo<eRecord>& info) {
  static const char* const kNames[] = {
      "Stage", "EraseAreasAndLayer", "Hero", "Character", "Commands", "Shots", "ItemAndBlock"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Records, StageExtremes,
                         ::testing::Values(REC_STAGE, REC_ERASE_AND_LAYER, REC_HERO, REC_CHARA,
                                           REC_COMMANDS, REC_SHOT, REC_ITEM_AND_BLOCK),
                         RecordName);

}  // namespace
