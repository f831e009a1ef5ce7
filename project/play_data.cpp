/*
 * Holds the player's progress record and the rules around it: how it is laid out in a data file at
 * each file version, how an old or damaged file is brought up to the current shape, and how play
 * updates it. SetupItems fixes the order of the plain fields. Read and Write follow those fields
 * with the save time and the lists. Read then runs Upgrade for files of version 820 or older, and
 * then Validate, which Write also runs first. SetStageName and MakeStageVariantName turn stage
 * names into the keys that index the stored results. The play mode comes from a replaceable
 * function that defaults to story mode.
 */
#include "project/play_data.h"

#include <algorithm>

#include "foundation/play_math.h"
#include "foundation/shell_services.h"
#include "project/format_append.h"
#include "project/system_data.h"

cPlayData g_PlayData;
cPlayData g_PlayDataAtStart;
cPlayData g_PrevPlayDataAtStart;

namespace {

// The fallback play mode source, used until SetPlayModeSource installs another and again whenever
// it is given null.
int StoryPlayMode() { return PLAY_MODE_STORY; }
PlayModeSource g_PlayModeSource = &StoryPlayMode;

// No real project has this many challenge stages; a damaged system record that claims more
// must not make every progress record allocate for them.
constexpr std::int32_t kMaxChallengeStages = 999;

// The challenge stage count the system record declares, held between 0 and kMaxChallengeStages so
// that a negative count gives an empty list rather than a huge resize.
int ChallengeStageCount() {
  return std::clamp(g_SystemData.m_nChallengeCount, 0, kMaxChallengeStages);
}

// Pads the list with zeros or cuts it to length; a list of the right length is left untouched.
void FitLength(cVector<std::int32_t>& list, std::size_t length) {
  if (list.size() != length) list.resize(length, 0);
}

}  // namespace

// A null source puts the story default back, so CurrentPlayMode never calls through null.
void SetPlayModeSource(PlayModeSource source) {
  g_PlayModeSource = source ? source : &StoryPlayMode;
}

int CurrentPlayMode() { return g_PlayModeSource(); }

// ---- element records -------------------------------------------------------------------

void cStageResult::SetupItems(int version) {
  // Items are read and written in the order they are added. The key and variant fields exist only
  // in files of version 759 or later, so in older files the file name is followed directly by the
  // value.
  ClearItems();
  AddString(&m_strFile);
  if (version >= 759) {
    AddString(&m_strKey);
    AddInt(&m_bVariant);
    AddInt(&m_nVariantVar);
    AddInt(&m_nVariantValue);
  }
  AddInt(&m_nValue);
}

void cStageResult::Read(cDataFile& file) {
  const int version = file.Version();
  cFileData::Read(file);
  // On a failed read the key fill-in below is skipped.
  if (file.Failed()) return;
  // Results were kept by stage name alone before variants had keys of their own.
  if (version < 759) m_strKey = m_strFile;
}

void cStageClear::SetupItems(int /*version*/) {
  ClearItems();
  AddInt(&m_bCleared);
  AddInt(&m_nBest);
}

// ---- the record ------------------------------------------------------------------------

cPlayData::cPlayData() {
  // The layout for the current data version is set up before Reset clears the fields. m_SavedVar
  // gets its length here because Reset leaves it alone.
  SetupItems(g_nDataVersion);
  Reset();
  m_SavedVar.assign(kCommonVarCount, 0);
}

void cPlayData::SetupItems(int version) {
  // Each field is added in file order, and a field that arrived in a later file version is added
  // only from that version on: a file of version 723 has no stage key, and one of version 193 has
  // no map direction. A new field has to go where it sits in the file, behind its own version
  // test, or older files read into the wrong fields.
  ClearItems();
  AddInt(&m_bInherit);
  AddInt(&m_nMapX);
  AddInt(&m_nMapY);
  AddInt(&m_nMapPointSlot);
  AddInt(&m_nLap);
  AddString(&m_strStageName);
  if (version >= 724) AddString(&m_strStageKey);
  if (version >= 758) {
    AddInt(&m_bVariant);
    AddInt(&m_nVariantVar);
    AddInt(&m_nVariantValue);
  }
  AddInt(&m_nStageNo);
  AddInt(&m_nPartNo);
  AddInt(&m_nEntryLives);
  AddInt(&m_nLives);
  AddInt(&m_nScore);
  AddInt(&m_nTotalScore);
  AddInt(&m_nResultTotal);
  AddInt(&m_nTimeTotal);
  AddInt(&m_nPlayTime);
  if (version >= 182) {
    AddInt(&m_nHpTotal);
    AddInt(&m_nSpTotal);
  }
  AddInt(&m_bMultiPart);
  AddInt(&m_nStageBgm);
  if (version >= 166) AddInt(&m_nStageBgmLoop);
  if (version >= 190) {
    if (version >= 194) AddInt(&m_nMapDir);
    AddInt(&m_bFromStage);
    if (version >= 191) {
      AddInt(&m_nMapReturnX);
      AddInt(&m_nMapReturnY);
    }
  }
  AddInt(&m_nChallengeOpen);
  AddInt(&m_nSaveSlot);
  if (version >= 169) AddInt(&m_bAutoSave);
  AddString(&m_strRankName);
  AddInt(&m_bShowRanking);
  AddInt(&m_nRankGenre);
  if (version >= 678) {
    AddInt(&m_bStartPos);
    AddInt(&m_nStartX);
    AddInt(&m_nStartY);
  }
  if (version >= 679) AddInt(&m_nStartDir);
}

void cPlayData::Reset() {
  cFileData::Clear();
  // The carry flags, stage flags and common variables get their fixed lengths here; Validate
  // enforces the same lengths again for loaded files.
  m_InheritFlags.assign(INHERIT_ITEM_COUNT, 0);
  ResetInheritSlots(1);
  m_StageClear.assign(kStageClearCount, 0);
  // Flag 0 starts set, and StartNextLap and Upgrade set it again.
  m_StageClear[0] = 1;
  m_CommonVar.assign(kCommonVarCount, 0);
  m_Results.clear();
  m_ChallengeClear.clear();
  // The open challenge count starts at 1. Validate may lower it to the number of challenge stages,
  // which can be 0.
  m_nChallengeOpen = 1;
  m_nSaveSlot = -1;
  m_strRankName = "aaa";
  m_nMapPoint = -1;
}

void cPlayData::Read(cDataFile& file) {
  const int version = file.Version();
  cFileData::Read(file);
  // Each step stops the read at its first failure, which also skips Upgrade and Validate. The
  // carry flags list exists only in files newer than version 500; for older files Upgrade sets
  // every flag to 1.
  if (file.Failed() || !file.ReadValue(m_SaveTime)) return;
  if (version > 500 && !ReadValueList(file, m_InheritFlags, "carry-over flags")) return;
  if (!ReadRecordList(file, m_InheritSlots, "carry-over slots") ||
      !ReadRecordList(file, m_Results, "stage results") ||
      !ReadRecordList(file, m_ChallengeClear, "challenge stages") ||
      !ReadValueList(file, m_StageClear, "cleared stages") ||
      !ReadValueList(file, m_CommonVar, "common variables"))
    return;
  // Upgrade runs after the lists are read so that it can refit them as well as fill in fields the
  // file's version did not hold.
  if (version <= 820) Upgrade(version);
  Validate();
}

void cPlayData::Upgrade(int version) {
  // Each test matches the version from which SetupItems adds the field, so a field the file lacked
  // gets a fixed value.
  if (version < 166) m_nStageBgmLoop = 1;
  if (version < 169) m_bAutoSave = 0;
  if (version < 182) m_nHpTotal = m_nSpTotal = 0;
  if (version < 190) m_bFromStage = 0;
  if (version < 191) m_nMapReturnX = m_nMapReturnY = 0;
  if (version < 194) m_nMapDir = 0;
  // Before carry flags were stored, every stored item was carried.
  if (version < 501) m_InheritFlags.assign(INHERIT_ITEM_COUNT, 1);
  if (version < 754) {
    // Files before version 754 may hold a common variable list of another length; the saved copy
    // is cleared to the same fixed length.
    FitLength(m_CommonVar, kCommonVarCount);
    m_SavedVar.assign(kCommonVarCount, 0);
  }
  if (version < 804 && !m_StageClear.empty()) m_StageClear[0] = 1;
}

void cPlayData::Write(cDataFile& file) {
  // Validating first means the file always gets lists of the expected lengths and a cursor that is
  // on the map.
  Validate();
  cFileData::Write(file);
  file.WriteValue(m_SaveTime);
  WriteValueList(file, m_InheritFlags);
  WriteRecordList(file, m_InheritSlots);
  WriteRecordList(file, m_Results);
  WriteRecordList(file, m_ChallengeClear);
  WriteValueList(file, m_StageClear);
  WriteValueList(file, m_CommonVar);
}

void cPlayData::Validate() {
  // A save made for another world map loads with the cursor on this map's start point. A
  // negative position is as far off the map as a too large one.
  if (m_nMapX < 0 || m_nMapX >= g_WorldMap.m_nWidth) m_nMapX = g_WorldMap.m_nStartX;
  if (m_nMapY < 0 || m_nMapY >= g_WorldMap.m_nHeight) m_nMapY = g_WorldMap.m_nStartY;
  const int challenges = ChallengeStageCount();
  // The challenge list is cut or padded to the declared count, so a file from a project with more
  // or fewer challenge stages still lines up; the open count is then capped at that count.
  m_ChallengeClear.resize(static_cast<std::size_t>(challenges));
  if (m_nChallengeOpen > challenges) m_nChallengeOpen = challenges;
  // The lists every flag, variable and carry-over access relies on keep their lengths
  // whatever the file said.
  FitLength(m_InheritFlags, INHERIT_ITEM_COUNT);
  FitLength(m_StageClear, kStageClearCount);
  FitLength(m_CommonVar, kCommonVarCount);
  // An empty slot list gets the single slot Reset gives.
  if (m_InheritSlots.empty()) ResetInheritSlots(1);
}

// ---- stage names and results -----------------------------------------------------------

void MakeStageVariantName(std::string& key, int variant, int var, int value) {
  // Nothing is added for a plain stage. A key ending in a dot keeps the dot last: abc. with var 5
  // and value 12 becomes abc_c005_12., and a key without the dot just gets the suffix appended.
  if (variant == 0) return;
  const bool point = !key.empty() && key.back() == '.';
  if (point) key.pop_back();
  FormatAppend(key, "_c%03d_%d", var, value);
  if (point) key.push_back('.');
}

void cPlayData::SetStageName(const char* name, int variant, int var, int value) {
  // A null name counts as empty.
  m_strStageName = name ? name : "";
  m_bVariant = variant;
  m_nVariantVar = var;
  m_nVariantValue = value;
  m_bMultiPart = 0;
  std::string& cut = m_strStageName;
  std::size_t part = std::string::npos;
  // Scans from the end for the last '-' directly followed by '1'. The pair can sit anywhere in the
  // name, including at its very start.
  for (std::size_t i = cut.size(); i-- > 1;) {
    if (cut[i - 1] == '-' && cut[i] == '1') {
      part = i - 1;
      break;
    }
  }
  if (part != std::string::npos) {
    // The first part of a multi-part stage: abc-1.stg4 is known as abc.
    m_bMultiPart = 1;
    // The '-' becomes the dot and everything after it goes, so any '-1' counts: x-12.stg also
    // becomes x. and is marked multi-part.
    cut[part] = '.';
    cut.erase(part + 1);
  } else {
    // Otherwise everything after the last dot goes, so def.stg4 becomes def., and a name without a
    // dot gives an empty key.
    const std::size_t dot = cut.rfind('.');
    if (dot == std::string::npos)
      cut.clear();
    else
      cut.erase(dot + 1);
  }
  m_strStageKey = cut;
  // Only the key gets the variant suffix; m_strStageName stays the bare name.
  if (m_bVariant) MakeStageVariantName(m_strStageKey, m_bVariant, var, value);
}

void cPlayData::RecordStageResult(const std::string& name, const std::string& key, int variant,
                                  int var, int value, int result) {
  // Results are matched by key, so the variants of one stage are kept apart. A better result
  // replaces the stored one and adds only the gain to m_nResultTotal: a stored 30 followed by a
  // new 50 adds 20. An equal or lower result changes nothing.
  for (cStageResult& stored : m_Results) {
    if (stored.m_strKey != key) continue;
    if (stored.m_nValue < result) {
      m_nResultTotal = AddWrap32(m_nResultTotal, SubWrap32(result, stored.m_nValue));
      stored.m_nValue = result;
    }
    return;
  }
  // A key seen for the first time gets a new entry, and its whole result counts toward the total.
  cStageResult& added = m_Results.emplace_back();
  added.m_strFile = name;
  added.m_strKey = key;
  added.m_bVariant = variant;
  added.m_nVariantVar = var;
  added.m_nVariantValue = value;
  added.m_nValue = result;
  m_nResultTotal = AddWrap32(m_nResultTotal, result);
}

// A key with no stored result reads as 0.
std::int32_t cPlayData::GetStageResult(const std::string& key) const {
  for (const cStageResult& stored : m_Results)
    if (stored.m_strKey == key) return stored.m_nValue;
  return 0;
}

void cPlayData::RecountStageResults() {
  // The total is rebuilt from scratch and counts only results whose stage the current world map
  // still holds, so results for stages no longer on the map drop out.
  std::int32_t total = 0;
  for (const cStageResult& stored : m_Results) {
    if (g_WorldMap.FindStageOnMap(stored.m_strFile, stored.m_bVariant, stored.m_nVariantVar,
                                  stored.m_nVariantValue))
      total = AddWrap32(total, stored.m_nValue);
  }
  m_nResultTotal = total;
}

// ---- attempts, laps and rankings -------------------------------------------------------

void cPlayData::KeepStageStart() {
  // This snapshot is taken at a stage's start, and RestoreStageStart puts it back.
  m_SavedVar = m_CommonVar;
  m_nSavedLives = m_nLives;
  m_nSavedTotal = m_nTotalScore;
}

void cPlayData::RestoreStageStart(int retry) {
  // A retry puts back the variables, lives and total score. Otherwise lives stay as they are and
  // the total score is always put back. The variables are put back for a replay, or as the system
  // record's switch says for test play or for the current mode; a mode not listed here keeps its
  // variables.
  if (retry) {
    m_CommonVar = m_SavedVar;
    m_nLives = m_nSavedLives;
    m_nTotalScore = m_nSavedTotal;
    return;
  }
  const int mode = CurrentPlayMode();
  bool restoreVars = false;
  if (mode == PLAY_MODE_REPLAY)
    restoreVars = true;  // a replay must meet the variables its recording met
  else if (g_bTestPlay)
    restoreVars = g_SystemData.m_bTestRestoreVars != 0;
  else if (mode == PLAY_MODE_STORY)
    restoreVars = g_SystemData.m_bStoryRestoreVars != 0;
  else if (mode == PLAY_MODE_CHALLENGE)
    restoreVars = g_SystemData.m_bChallengeRestoreVars != 0;
  else if (mode == PLAY_MODE_FREE)
    restoreVars = g_SystemData.m_bFreeRestoreVars != 0;
  if (restoreVars) m_CommonVar = m_SavedVar;
  m_nTotalScore = m_nSavedTotal;
}

void cPlayData::StartNextLap() {
  m_nLap = AddWrap32(m_nLap, 1);
  // A new lap clears every stage flag except flag 0 and moves the cursor back to the map's start.
  std::fill(m_StageClear.begin(), m_StageClear.end(), 0);
  if (!m_StageClear.empty()) m_StageClear[0] = 1;
  m_nMapX = g_WorldMap.m_nStartX;
  m_nMapY = g_WorldMap.m_nStartY;
}

void cPlayData::CycleRankingGenre(int playMode, int steps) {
  const auto& sets = g_SystemData.m_RankingSets;
  // A play mode without a ranking set leaves the genre alone.
  if (playMode < 0 || playMode >= static_cast<int>(sets.size())) return;
  const cVector<std::uint8_t>& genres = sets[playMode].m_Genres;
  // A genre can be enabled only if it is both listed in the set and below kRankingGenreCount.
  const int count = std::min(static_cast<int>(genres.size()), kRankingGenreCount);
  auto enabled = [&](int genre) { return genre >= 0 && genre < count && genres[genre] != 0; };
  bool any = false;
  for (int genre = 0; genre < count; ++genre) any = any || enabled(genre);
  // With no enabled genre the stepping loops below could never end, so the genre is left as it is.
  if (!any) return;
  const int last = kRankingGenreCount - 1;
  // Stepping wraps at both ends. An out-of-range genre also wraps: forward from it gives 0, and
  // back from it gives the last genre.
  auto forward = [&](int genre) { return genre < 0 || genre >= last ? 0 : genre + 1; };
  auto back = [&](int genre) { return genre <= 0 || genre > last ? last : genre - 1; };
  int& genre = m_nRankGenre;
  // Each step moves to the next enabled genre in that direction: with genres 0 and 2 enabled, one
  // step forward from 0 lands on 2. A zero step keeps the current genre if it is enabled and
  // otherwise moves forward to the next enabled one.
  if (steps > 0) {
    for (int i = 0; i < steps; ++i) {
      do genre = forward(genre);
      while (!enabled(genre));
    }
  } else if (steps == 0) {
    while (!enabled(genre)) genre = forward(genre);
  } else {
    for (int i = 0; i > steps; --i) {
      do genre = back(genre);
      while (!enabled(genre));
    }
  }
}

void cPlayData::ClearCounters() {
  // Clears the values the ranking genres are taken from; stage results and m_nResultTotal are
  // kept.
  m_nTotalScore = 0;
  m_nTimeTotal = 0;
  m_nPlayTime = 0;
  m_nHpTotal = 0;
  m_nSpTotal = 0;
}

// ---- what the world map asks -----------------------------------------------------------

bool cPlayData::IsFlagSet(int flag) const {
  // A flag out of range counts as not set.
  return flag >= 0 && flag < static_cast<int>(m_StageClear.size()) && m_StageClear[flag] != 0;
}

std::int32_t cPlayData::GetCommonVar(int number) const {
  // Variables are numbered from 1: number 0 and any out-of-range number read as 0.
  if (number <= 0 || number >= static_cast<int>(m_CommonVar.size())) return 0;
  return m_CommonVar[number];
}
