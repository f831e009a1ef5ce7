#pragma once
// A small stage set up for real (20 x 15 cells, no objects but the hero unless a test adds
// placements), with every global the set-up and the frame touch restored afterwards.
#include "content/block.h"
#include "objects/chara.h"
#include "objects/hero.h"
#include "objects/item.h"
#include "objects/shot.h"
#include "play/input.h"
#include "play/map_cells.h"
#include "play/play_scene.h"
#include "play/replay_log.h"
#include "play/scene_manager.h"
#include "play/stage_setup.h"
#include "play_fixture.h"
#include "project/play_data.h"
#include "project/stage.h"
#include "project/system_data.h"
#include "stages/plain_stage.h"

// What a stage's set-up and play change of the program's globals, put back when a test ends.
struct sStageGlobals {
  cScopedGlobal<cStage> stage{g_Stage};
  cScopedGlobal<cStage> copy{g_StageCopy};
  cScopedGlobal<cSystemData> system{g_SystemData};
  cScopedGlobal<cPlayData> play{g_PlayData};
  cScopedGlobal<cPlayData> atStart{g_PlayDataAtStart};
  cScopedGlobal<cPlayData> prevAtStart{g_PrevPlayDataAtStart};
  cScopedGlobal<cReplayKeyLog> log{g_ReplayLog};
  cScopedGlobal<cReplayKeyLog> prevLog{g_PrevReplayLog};
  cScopedGlobal<cSceneManager> manager{g_SceneManager};
  cScopedGlobal<cVector<cInputState>> inputs{g_Inputs};
  cScopedGlobal<cVector<cMapCell>> cells{g_MapCells};
  cScopedGlobal<cVector<sCellHit>> hits{g_MapCellHits};
};

class cStageFixture : public cPlayDevice {
 protected:
  void SetUp() override {
    Init(0, 32);
    InitInputs(1);
    g_pPlayScene = &scene;
    g_SceneManager.m_nGameKind = GAME_FREEPLAY;
    SetPlainStage();
    platform::ResetCloseRequest();
  }
  void TearDown() override {
    g_pPlayScene = nullptr;
    for (auto& group : scene.m_CharaGroup) group.clear();
    scene.m_ShotList.clear();
    g_CharaList.clear();
    g_ItemList.clear();
    g_Heroes.clear();
    cPlayDevice::TearDown();
  }
  // Sets the stage up at a speed level (N sub-steps a frame for levels 1 to 10).
  void SetUpStage(int speedLevel) {
    g_Stage.m_nSpeedLevel = speedLevel;
    g_StageCopy.TakePlayData(g_Stage);
    SetStage(0, 1);
  }
  static void Put(int column, int row, int hitMode, int effect = 0, int value = 0) {
    cEdBlock block;
    block.m_sGraphic = 1;
    block.m_nHitMode = static_cast<std::uint8_t>(hitMode);
    block.m_nEffect = static_cast<std::uint8_t>(effect);
    block.m_nEffectValue = value;
    SetMapCellBlock(*MapCellAtBlock(column, row), block);
  }

  sStageGlobals globals;
  cPlayScene scene;
};
