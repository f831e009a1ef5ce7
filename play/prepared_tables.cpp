#include "play/prepared_tables.h"

void PreparePlayTables() {
  g_DataBase.CopyEffectWork();
  BuildAnimeFrameTable(g_AnimeSequences);
  BuildEffectFrameTable(g_EffectSequences);
  PrepareCharaEffects();
  PrepareScrEffects();
}
