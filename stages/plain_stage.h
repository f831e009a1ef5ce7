#pragma once
// The small stage and the placed characters that tests and benchmarks of play start from.
#include <cstdint>

#include "content/chara.h"
#include "project/stage.h"

// The stage as a fresh project has it, 20 x 15 blocks, without time limit or characters.
inline void SetPlainStage() {
  g_Stage.SetDefault();
  g_Stage.m_nWidth = 20;
  g_Stage.m_nHeight = 15;
  g_Stage.m_nScrollExtraX = 20 * 32;
  g_Stage.m_nScrollExtraY = 15 * 32;
  g_Stage.m_bTimeLimit = 0;
  g_Stage.m_PlacedCharas = CharaVector{};
}

// A character placed on a stage: control 0 is a hero, any other a computer character of
// group 1; graphic 1, no drop item.

inline cEdChara Chara(int control, int column, int row) {
  cEdChara c;
  c.m_nControl = static_cast<std::uint8_t>(control);
  c.m_sGraphic = 1;
  c.m_sPosX = static_cast<std::int16_t>(column);
  c.m_sPosY = static_cast<std::int16_t>(row);
  c.m_nDropItem = -1;
  c.m_nGroup = static_cast<std::uint8_t>(control == 0 ? 0 : 1);
  return c;
}
