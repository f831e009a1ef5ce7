#pragma once
// CharaEffect and ScrEffect tables made in the test, with their prepared instances; the
// database and what is prepared from it are put back when the guard goes.
#include <gtest/gtest.h>

#include <initializer_list>

#include "play/chara_effect.h"
#include "play/scr_effect.h"
#include "project/database.h"
#include "tools/prepared_tables_scope.h"

class cEffectTables {
 public:
  cEffectTables() {
    g_DataBase.m_CharaEffect.assign(1, cDbCharaEffect());
    g_DataBase.m_CharaEffect[0].m_nKind = 0;
    g_DataBase.m_ScrEffect.assign(1, cDbScrEffect());
    g_DataBase.m_ScrEffect[0].m_nKind = 0;
  }
  // Appends an entry {kind, p0..p4} and prepares the instances again; its number.
  int Chara(int kind, std::initializer_list<int> p) {
    return Add(g_DataBase.m_CharaEffect, kind, p);
  }
  int Screen(int kind, std::initializer_list<int> p) {
    return Add(g_DataBase.m_ScrEffect, kind, p);
  }

 private:
  template <class T>
  int Add(cVector<T>& table, int kind, std::initializer_list<int> p) {
    T& entry = table.emplace_back();
    entry.m_nKind = kind;
    int i = 0;
    for (int v : p) entry.m_nParam[i++] = v;
    PrepareCharaEffects();
    PrepareScrEffects();
    return static_cast<int>(table.size()) - 1;
  }
  cPreparedTablesScope m_Kept;
};

// Whether the prepared instances are those of the database's effect tables as they stand:
// one of each entry, each pointing at its entry (a reversed one at the entry's working copy).
template <class Effect, class Entry>
::testing::AssertionResult PreparedFrom(const char* name, const cVector<Effect>& forward,
                                        const cVector<Effect>& reversed,
                                        const cVector<Entry>& table, const cVector<Entry>& work) {
  if (forward.size() != table.size() || reversed.size() != table.size())
    return ::testing::AssertionFailure() << name << ": " << forward.size() << " and "
                                         << reversed.size() << " instances of " << table.size()
                                         << " entries";
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    if (forward[i].m_pEntry != &table[i] || forward[i].m_nEntry != i)
      return ::testing::AssertionFailure() << name << " instance " << i << " is not its entry's";
    if (reversed[i].m_pEntry != &work[i] || reversed[i].m_nEntry != i)
      return ::testing::AssertionFailure()
             << name << " reversed instance " << i << " is not its working copy's";
  }
  return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult EffectsPreparedFromTheTables() {
  const ::testing::AssertionResult chara =
      PreparedFrom("character effect", g_CharaEffects, g_CharaEffectsRev,
                   g_DataBase.m_CharaEffect, g_DataBase.m_CharaEffectWork);
  if (!chara) return chara;
  return PreparedFrom("screen effect", g_ScrEffects, g_ScrEffectsRev, g_DataBase.m_ScrEffect,
                      g_DataBase.m_ScrEffectWork);
}
