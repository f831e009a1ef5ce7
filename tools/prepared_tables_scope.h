#pragma once
// The database and what play prepares from it (play/prepared_tables.h), kept as found and put
// back when the scope ends, for the tests and tools that load a game in a process that goes
// on. The database itself is set aside with its storage and a copy of it is worked on
// meanwhile: the effect instances found, which point into its effect tables, point at their
// entries again once the scope ends, also where one scope ran inside another.
#include <utility>

#include "media/anime.h"
#include "play/chara_effect.h"
#include "play/effect_anim.h"
#include "play/scr_effect.h"
#include "project/database.h"

class cPreparedTablesScope {
 public:
  cPreparedTablesScope()
      : m_DataBase(std::move(g_DataBase)),
        m_AnimeSequences(g_AnimeSequences),
        m_EffectSequences(g_EffectSequences),
        m_CharaEffects(g_CharaEffects),
        m_CharaEffectsRev(g_CharaEffectsRev),
        m_ScrEffects(g_ScrEffects),
        m_ScrEffectsRev(g_ScrEffectsRev) {
    g_DataBase = m_DataBase;
  }
  ~cPreparedTablesScope() {
    g_DataBase = std::move(m_DataBase);
    g_AnimeSequences = std::move(m_AnimeSequences);
    g_EffectSequences = std::move(m_EffectSequences);
    g_CharaEffects = std::move(m_CharaEffects);
    g_CharaEffectsRev = std::move(m_CharaEffectsRev);
    g_ScrEffects = std::move(m_ScrEffects);
    g_ScrEffectsRev = std::move(m_ScrEffectsRev);
  }
  cPreparedTablesScope(const cPreparedTablesScope&) = delete;
  cPreparedTablesScope& operator=(const cPreparedTablesScope&) = delete;

 private:
  cDataBase m_DataBase;
  AnimeRuns m_AnimeSequences;
  cVector<AnimeRun> m_EffectSequences;
  cVector<cCharaEffect> m_CharaEffects, m_CharaEffectsRev;
  cVector<cScrEffect> m_ScrEffects, m_ScrEffectsRev;
};
