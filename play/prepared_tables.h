#pragma once
// What play reads prepared from the loaded database rather than from its tables: the effect
// tables' working copies, the animation and effect frame tables, and the prepared effect
// instances, which point into the effect tables. Made again whenever the database is loaded.
#include <tuple>

#include "play/chara_effect.h"
#include "play/effect_anim.h"
#include "play/scr_effect.h"
#include "project/database.h"

// Prepares all of them from g_DataBase as it stands, in start-up's order.
void PreparePlayTables();

// The tables PreparePlayTables makes beside the database's own, each once, as references: the one
// list of them, for what sets them aside and puts them back. A table start-up comes to prepare
// is added here with its preparing.
inline auto PreparedPlayTables() {
  return std::tie(g_AnimeSequences, g_EffectSequences, g_CharaEffects, g_CharaEffectsRev,
                  g_ScrEffects, g_ScrEffectsRev);
}
