#pragma once
// Every value a stage file holds, found by walking the stage in memory the way its writer
// writes it: each record's bound fields as its SetupItems lists them (so a field added there
// is walked without more ado), then the values each record appends after them. The walk also
// counts every byte the file takes (header, counts, strings, trailer), so that a test can hold
// the count against the file the writer makes: a value the walk does not know of shows as
// bytes the walk did not count.
//
// A value is named by what it is, not where it stands: the first value of each name is the
// one a test varies, later ones of that name are counted only (twenty floor blocks are one
// kind of block; a command is named by its kind, so that each kind's fields are varied once).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "content/block.h"
#include "content/chara.h"
#include "content/command.h"
#include "content/condition.h"
#include "content/flow.h"
#include "content/item.h"
#include "content/key_condition.h"
#include "content/move.h"
#include "content/shot.h"
#include "foundation/file_data.h"
#include "project/stage.h"
#include "tests/support/range_ends.h"

class cStageFieldWalk {
 public:
  // The walk of st. Definitions of the placed lists are named by their place: the first
  // placed character is "hero", the second "character", the first placed block "block", the
  // first placed item "item", entry 1 of each palette list "palette ..."; other definitions
  // are counted but their own fields not varied (what they hold is, under its own name).
  explicit cStageFieldWalk(cStage& st) {
    Record(st, "stage");
    Values(st.m_ResultItems, "result switch");
    for (int a = 0; a < ERASE_AREA_COUNT; ++a)
      Record(st.m_EraseArea[a], "erase area " + std::to_string(a));
    Defs(st.m_PalBlocks, false, [](std::size_t i) { return i == 1 ? "palette block" : ""; });
    Defs(st.m_PalCharas, false, [](std::size_t i) { return i == 1 ? "palette character" : ""; });
    Defs(st.m_PalItems, false, [](std::size_t i) { return i == 1 ? "palette item" : ""; });
    Defs(st.m_PlacedBlocks, true, [](std::size_t i) { return i == 0 ? "block" : ""; });
    Defs(st.m_PlacedCharas, true, [](std::size_t i) {
      return i == 0 ? "hero" : i == 1 ? "character" : "";
    });
    Defs(st.m_PlacedItems, true, [](std::size_t i) { return i == 0 ? "item" : ""; });
    Count();
    for (std::size_t i = 0; i < st.m_BackLayers.size(); ++i)
      Record(st.m_BackLayers[i], "layer " + std::to_string(i));
    Count();
    for (cVarName& name : st.m_VarNames) Record(name, "variable name");
    m_nBytes += 4;  // the trailer
  }

  const std::vector<sFileField>& Fields() const { return m_Fields; }
  // The bytes of the file the walk accounts for.
  std::size_t Bytes() const { return m_nBytes; }
  // Values counted but not varied, their name having been varied elsewhere.
  int Repeats() const { return m_nRepeats; }

 private:
  void Value(void* p, int size, const std::string& name, bool vary = true) {
    m_nBytes += static_cast<std::size_t>(size);
    if (vary && m_Seen.insert(name).second)
      m_Fields.push_back({p, size, name});
    else
      ++m_nRepeats;
  }
  void Count() { m_nBytes += 4; }

  // A record's bound fields (each element of an array its own value) and strings.
  void Record(cFileData& record, const std::string& name, bool vary = true) {
    record.SetupItems(kDataVersion);
    Count();
    int n = 0;
    for (const sItemInfo& item : record.Items())
      for (int e = 0; e < item.nCount; ++e, ++n)
        Value(static_cast<char*>(item.pField) + e * item.nSize, item.nSize,
              name + " field " + std::to_string(n), vary);
    Count();
    for (const sStrItemInfo& text : record.StrItems()) {
      Count();
      if (!text.pStr->empty()) m_nBytes += text.pStr->size() + 1;
    }
  }

  template <class T>
  void Values(cVector<T>& list, const std::string& name) {
    Count();
    for (std::size_t i = 0; i < list.size(); ++i)
      Value(&list[i], static_cast<int>(sizeof(T)), name + " " + std::to_string(i));
  }

  template <class T, class Walk>
  void List(cVector<T>& list, Walk walk) {
    Count();
    for (T& element : list) walk(element);
  }

  template <class Ptr, class Walk>
  void Sub(Ptr& pointer, Walk walk) {
    Count();
    if (pointer) walk(*pointer);
  }

  void Cond(cEdCond& cond) { Record(cond, "condition of kind " + std::to_string(cond.m_nKind)); }
  void KeyCond(cEdKeyCond& cond) {
    Record(cond, "key condition");
    Values(cond.m_Keys, "key condition key");
  }
  void Cmd(cEdCmd& cmd) {
    const std::string kind =
        "command " + std::to_string(cmd.m_nCmdSet) + "." + std::to_string(cmd.m_nKind);
    Record(cmd, kind);
    Sub(cmd.m_pMove, [&](cEdMove& move) { Record(move, kind + " move"); });
    Sub(cmd.m_pShot, [&](cEdShot& shot) { Record(shot, kind + " shot"); });
    Sub(cmd.m_pCondList, [&](cCondList& list) {
      Record(list, "condition list");
      List(list.m_Conds, [&](cEdCond& c) { Cond(c); });
    });
    List(cmd.m_Flows, [&](cEdFlow& f) { Flow(f); });
    Values(cmd.m_Params, kind + " parameter");
  }
  void Flow(cEdFlow& flow) {
    Record(flow, "flow");
    List(flow.m_Conds, [&](cEdCond& c) { Cond(c); });
    List(flow.m_KeyConds, [&](cEdKeyCond& k) { KeyCond(k); });
    List(flow.m_Cmds, [&](cEdCmd& c) { Cmd(c); });
  }

  // A definition: its bound fields, map cell, dropped item, inherit flags and conditions,
  // then what its kind appends.
  template <class Def>
  void Definition(Def& def, const std::string& name) {
    const bool vary = !name.empty();
    Record(def, name, vary);
    Value(&def.m_sPosX, 2, name + " column", vary);
    Value(&def.m_sPosY, 2, name + " row", vary);
    if constexpr (requires { def.m_nDropItem; }) Value(&def.m_nDropItem, 4, name + " drop", vary);
    Count();
    for (std::size_t i = 0; i < def.m_Inherit.size(); ++i)
      Value(&def.m_Inherit[i], 1, name + " inherit flag " + std::to_string(i), vary);
    List(def.m_Conds, [&](cEdCond& c) { Cond(c); });
    if constexpr (requires { def.m_Flows; }) List(def.m_Flows, [&](cEdFlow& f) { Flow(f); });
    if constexpr (requires { def.m_Cmds; }) List(def.m_Cmds, [&](cEdCmd& c) { Cmd(c); });
  }

  template <class T, class Name>
  void Defs(cVector<T>& list, bool placed, Name name) {
    Count();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (placed) m_nBytes += 4;  // a value the reader passes over
      Definition(list[i], name(i));
    }
  }

  std::vector<sFileField> m_Fields;
  std::set<std::string> m_Seen;
  std::size_t m_nBytes = 4;  // the header
  int m_nRepeats = 0;
};
