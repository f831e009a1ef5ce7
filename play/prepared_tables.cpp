#include "play/prepared_tables.h"

#include <tuple>
#include <utility>

#include "play/chara_effect.h"
#include "play/effect_anim.h"
#include "play/scr_effect.h"
#include "project/database.h"

namespace {

// The tables PreparePlayTables makes beside the database's own, each once, as references: the one
// list of them, for what sets them aside and puts them back. A table start-up comes to prepare
// is added here with its preparing.
auto PreparedPlayTables() {
  return std::tie(g_AnimeSequences, g_EffectSequences, g_CharaEffects, g_CharaEffectsRev,
                  g_ScrEffects, g_ScrEffectsRev);
}

// The values of a tuple of references.
template <class References>
struct sValues;
template <class... T>
struct sValues<std::tuple<T&...>> {
  using type = std::tuple<T...>;
};

}  // namespace

void PreparePlayTables() {
  g_DataBase.CopyEffectWork();
  BuildAnimeFrameTable(g_AnimeSequences);
  BuildEffectFrameTable(g_EffectSequences);
  PrepareCharaEffects();
  PrepareScrEffects();
}

struct cSavedPlayTables::sTables {
  sValues<decltype(PreparedPlayTables())>::type values;
};

cSavedPlayTables::cSavedPlayTables() : m_pTables(new sTables{PreparedPlayTables()}) {}
cSavedPlayTables::~cSavedPlayTables() = default;

void cSavedPlayTables::PutBack() { PreparedPlayTables() = std::move(m_pTables->values); }
