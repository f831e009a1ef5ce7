#include "play/prepared_tables.h"

#include "play/chara_effect.h"
#include "play/effect_anim.h"
#include "play/scr_effect.h"
#include "project/database.h"

void PreparePlayTables() {
  g_DataBase.CopyEffectWork();
  BuildAnimeFrameTable(g_AnimeSequences);
  BuildEffectFrameTable(g_EffectSequences);
  PrepareCharaEffects();
  PrepareScrEffects();
}
