/*
 * Defines the stage record: its settings, registered in a version-dependent file order, plus the
 * palette lists, placed definitions, background layers, variable names, result switches and erase
 * areas, and how they are read from and written to a data file. SetupItems fixes which settings a
 * file of a given version holds. Read then takes the lists in a fixed order, fills in the fields
 * older versions lacked and calls Validate. WriteMerged writes the same order, taking settings and
 * lists from a play copy but palettes and placed definitions from this stage. SetSpeedLevel
 * derives the per-sub-step motion values from the speed level and the gravity.
 */
#include "project/stage.h"

#include <algorithm>

#include "foundation/play_math.h"
#include "foundation/strings.h"

// g_Stage is defined before the palette installer below in the same file, so it is already
// constructed when its lists are handed over.
cStage g_Stage;
cStage g_StageCopy;

namespace {
// Definitions name the loaded stage's palette as palette 2.
const bool g_bStagePaletteInstalled = (SetStagePaletteLists(g_Stage.PaletteLists()), true);

// The smallest size a list record takes in the file; ReadCount checks each list's count against
// it.
constexpr std::size_t kMinLayerBytes = kMinRecordBytes;

// Writes a 32-bit count, then for each definition a zero int followed by the definition's own
// record. Read takes these lists back through cPalette's readers, with their third argument true,
// in the same order.
template <class Def>
void WritePlaced(cVector<Def>& list, cDataFile& file) {
  file.WriteInt(static_cast<std::int32_t>(list.size()));
  for (Def& def : list) {
    file.WriteInt(0);
    def.Write(file);
  }
}

// Replaces list with a counted run of records. Returns false as soon as the count or any record
// fails, and list then holds the records read so far. A count of 0 leaves the list empty and
// succeeds.
template <class Record>
bool ReadDefaultList(cVector<Record>& list, cDataFile& file, const char* what) {
  std::int32_t count = 0;
  if (!file.ReadCount(count, kMinLayerBytes, what, sizeof(Record))) return false;
  // Grown as the records are read: a count the file cannot back never reserves memory.
  list.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    list.emplace_back();
    list.back().Read(file);
    if (file.Failed()) return false;
    // Reached only for a record whose read did not fail, and only after that record has been read.
    list.back().ReleaseItems();
  }
  return true;
}

// Lowers a scroll limit to the map size less the margin; never raises it.
// The bound is a 32-bit difference that wraps.
void LowerTo(std::int32_t& limit, std::int32_t size, int margin) {
  // Example: a size of 100 and a margin of 20 cap the limit at 80; a limit already at 50 stays 50.
  const std::int32_t most = SubWrap32(size, margin);
  if (limit > most) limit = most;
}
}  // namespace

// ---- parts ------------------------------------------------------------------------------

void cEraseArea::SetupItems(int version) {
  // Before version 125 only the left switch comes before the four margins, so the right, top and
  // bottom switches keep the values they had before the read.
  ClearItems();
  AddInt(&m_bLeft);
  if (version >= 125) {
    AddInt(&m_bRight);
    AddInt(&m_bTop);
    AddInt(&m_bBottom);
  }
  AddInt(&m_nMarginLeft);
  AddInt(&m_nMarginRight);
  AddInt(&m_nMarginTop);
  AddInt(&m_nMarginBottom);
}

// The arguments run in this order: the four side switches (left, right, top, bottom), then the
// four margins in the same side order.
void cEraseArea::Set(int l, int r, int t, int b, int ml, int mr, int mt, int mb) {
  m_bLeft = l;
  m_bRight = r;
  m_bTop = t;
  m_bBottom = b;
  m_nMarginLeft = ml;
  m_nMarginRight = mr;
  m_nMarginTop = mt;
  m_nMarginBottom = mb;
}

// Before 61 the file has two ints where the speeds and auto flags later stand; these are read into
// a shared dummy, so the speeds keep their defaults. Version 61 alone also has two placeholder
// ints where the offsets later go. Before 62 the show flag is absent.
void cStageBackLayer::SetupItems(int version) {
  ClearItems();
  if (version >= 62) AddInt(&m_bShow);
  AddInt(&m_bFill);
  AddInt(&m_nFillColour);
  AddInt(&m_nPass);
  if (version >= 61) {
    AddDouble(&m_dSpeedX);
    AddDouble(&m_dSpeedY);
    AddInt(&m_bAutoX);
    AddInt(&m_bAutoY);
  } else {
    AddInt(&g_nDummy);
    AddInt(&g_nDummy);
  }
  AddString(&m_strImage);
  if (version >= 62) {
    AddDouble(&m_dOffsetX);
    AddDouble(&m_dOffsetY);
  } else if (version == 61) {
    AddInt(&g_nDummy);
    AddInt(&g_nDummy);
  }
}

// m_bFill stays as Clear leaves it. The stage's own default turns fill on for its first layer
// only.
void cStageBackLayer::SetDefault() {
  Clear();
  m_bShow = 1;
  m_nFillColour = 16;
  m_dSpeedX = 0.1;
  m_dSpeedY = 0.1;
}

void cVarName::SetupItems(int) {
  ClearItems();
  AddString(&m_strName);
}

// ---- the stage --------------------------------------------------------------------------

cStage::cStage() { SetDefault(); }

// The registration order is the file layout. A field added anywhere other than behind a version
// test changes how every later field of every older file is read.
void cStage::SetupItems(int v) {
  ClearItems();
  for (std::int32_t* field :
       {&m_nWidth, &m_nMapOptA, &m_nMapOptB, &m_nHeight, &m_bLimitLeft, &m_bLimitRight,
        &m_bLimitTop, &m_bLimitBottom, &m_nLimitLeft, &m_nLimitRight, &m_nLimitTop,
        &m_nLimitBottom, &m_nFrameRate, &m_bTimeLimit, &m_nTimeLimit, &m_nTimeWarning,
        &m_bAutoScrollX, &m_bAutoScrollY, &m_nAutoScrollSpeedX, &m_nAutoScrollSpeedY})
    AddInt(field);
  AddDouble(&m_dGravity);
  AddInt(&m_nSpeedLevel);
  AddInt(&m_nAttackHitLevel);
  AddInt(&m_nBgm);
  // Fields behind a version test are absent from older files; Read gives them values after the
  // read.
  if (v >= 166) AddInt(&m_nBgmOptA);
  if (v >= 199) AddInt(&m_nBgmOptB);
  AddInt(&m_bZOrder);
  AddInt(&m_bCarryIn);
  AddInt(&m_bCarryOut);
  if (v >= 183) AddInt(&m_nSceneOpt);
  if (v >= 184) AddInt(&m_bAutoEnd);
  AddInt(&m_bStartCaption1);
  if (v >= 225) AddInt(&m_bStartCaption2);
  AddInt(&m_bClearCaption);
  AddInt(&m_bGameOverCaption);
  // Each box's fields: those a version before 200 (or 155) lacked are skipped.
  auto boxes = [&](std::int32_t* w, std::int32_t* h, std::int32_t* flyW, std::int32_t* flyH,
                   std::int32_t* hitW, std::int32_t* hitH, std::int32_t* flyHitW,
                   std::int32_t* flyHitH) {
    // From 200 on, the file holds the four size fields ahead of the hit boxes. Before 200, Read
    // sets them itself.
    if (v >= 200) {
      AddInt(w);
      AddInt(h);
      AddInt(flyW);
      AddInt(flyH);
    }
    AddInt(hitW);
    AddInt(hitH);
    // The fly hit boxes exist from 155 on; for older files Read copies the ground hit boxes into
    // them.
    if (v >= 155) {
      AddInt(flyHitW);
      AddInt(flyHitH);
    }
  };
  // The bottom switches follow the same version rules as the boxes.
  auto bottoms = [&](std::int32_t* bottom, std::int32_t* flyBottom, std::int32_t* hitBottom,
                     std::int32_t* flyHitBottom) {
    if (v >= 200) {
      AddInt(bottom);
      AddInt(flyBottom);
    }
    if (v >= 155) {
      AddInt(hitBottom);
      AddInt(flyHitBottom);
    }
  };
  boxes(&m_nHeroW, &m_nHeroH, &m_nHeroFlyW, &m_nHeroFlyH, &m_nHeroHitW, &m_nHeroHitH,
        &m_nHeroFlyHitW, &m_nHeroFlyHitH);
  AddInt(&m_nHeroHitBW);
  AddInt(&m_nHeroHitBH);
  AddInt(&m_nHeroBoxCW);
  AddInt(&m_nHeroBoxCH);
  bottoms(&m_bHeroBottom, &m_bHeroFlyBottom, &m_bHeroHitBottom, &m_bHeroFlyHitBottom);
  // Before 200, entry 0 of both the show-mode and colour arrays is missing from the file, because
  // the loop starts at 1. Read then sets those entries to 0 and 5.
  for (std::int32_t* show : {m_nShowMode, m_nShowColour})
    for (int i = v >= 200 ? 0 : 1; i < 4; ++i) AddInt(&show[i]);
  boxes(&m_nCharaW, &m_nCharaH, &m_nCharaFlyW, &m_nCharaFlyH, &m_nCharaHitW, &m_nCharaHitH,
        &m_nCharaFlyHitW, &m_nCharaFlyHitH);
  AddInt(&m_nCharaShotHitW);
  AddInt(&m_nCharaShotHitH);
  bottoms(&m_bCharaBottom, &m_bCharaFlyBottom, &m_bCharaHitBottom, &m_bCharaFlyHitBottom);
  for (std::int32_t* field :
       {&m_nItemW, &m_nItemH, &m_nPlayerShotW, &m_nPlayerShotH, &m_nShotWC, &m_nShotHC,
        &m_nComputerShotW, &m_nComputerShotH, &m_nShotWD, &m_nShotHD, &m_nGeomFlag,
        &m_nScrollExtraX, &m_nScrollExtraY, &m_nSubSteps})
    AddInt(field);
  for (double* field : {&m_dSubSteps, &m_dSubSteps2, &m_dSpeedLimit, &m_dGravityStep,
                        &m_dSpeedLimitStep})
    AddDouble(field);
  for (std::int32_t* field : {&m_nSubSteps8, &m_bHitOnlyActive, &m_nHeroHitGap,
                              &m_nHeroInvincible, &m_nCharaHitGap, &m_nCharaInvincible})
    AddInt(field);
  AddString(&m_strName);
}

// Resets every setting and empties the placed lists. Each palette list is left with one default
// entry; the stage gets one filled background layer and five result switches, all on. The erase
// areas are reset as well.
void cStage::SetDefault() {
  Clear();
  m_PlacedBlocks.clear();
  m_PlacedCharas.clear();
  m_PlacedItems.clear();
  m_PalBlocks.assign(1, cEdBlock());
  m_PalCharas.assign(1, cEdChara());
  m_PalItems.assign(1, cEdItem());
  m_nFrameRate = 60;
  m_nTimeLimit = 200;
  m_nTimeWarning = 20;
  m_dGravity = 0.4;
  m_nSpeedLevel = 10;
  m_bZOrder = 1;
  m_nSceneOpt = 1;
  m_bStartCaption2 = 1;
  m_bClearCaption = 1;
  m_bGameOverCaption = 1;
  m_bHitOnlyActive = 1;
  m_nHeroHitGap = 30;
  m_nCharaHitGap = 30;
  m_nHeroW = 16, m_nHeroH = 24, m_nHeroFlyW = 16, m_nHeroFlyH = 16;
  m_nHeroHitW = 16, m_nHeroHitH = 24, m_nHeroFlyHitW = 16, m_nHeroFlyHitH = 16;
  m_nHeroHitBW = 12, m_nHeroHitBH = 8, m_nHeroBoxCW = 16, m_nHeroBoxCH = 16;
  m_bHeroBottom = 1, m_bHeroHitBottom = 1;
  m_nCharaW = 16, m_nCharaH = 24, m_nCharaFlyW = 16, m_nCharaFlyH = 16;
  m_nCharaHitW = 12, m_nCharaHitH = 24, m_nCharaFlyHitW = 12, m_nCharaFlyHitH = 16;
  m_nCharaShotHitW = 30, m_nCharaShotHitH = 30;
  m_bCharaBottom = 1, m_bCharaHitBottom = 1;
  m_nItemW = 28, m_nItemH = 28;
  for (std::int32_t* size : {&m_nPlayerShotW, &m_nPlayerShotH, &m_nShotWC, &m_nShotHC,
                             &m_nComputerShotW, &m_nComputerShotH, &m_nShotWD, &m_nShotHD})
    *size = 16;
  m_nGeomFlag = 1;
  // This must follow the gravity assignment, because the gravity step is derived from it. Level 10
  // gives 10 sub-steps and a gravity step of 0.4 / 100 = 0.004.
  SetSpeedLevel(m_nSpeedLevel);
  m_BackLayers.assign(1, cStageBackLayer());
  m_BackLayers[0].m_bFill = 1;
  m_VarNames.clear();
  m_ResultItems.assign(5, 1);
  // All three areas are zeroed first. The next two lines then turn on all four sides for the
  // player's shots and for the computer's shots, the latter with a margin of 10 on each side.
  for (int i = 0; i < 3; ++i) m_EraseArea[i].Set(0, 0, 0, 0, 0, 0, 0, 0);
  m_EraseArea[ERASE_PLAYER_SHOT].Set(1, 1, 1, 1, 0, 0, 0, 0);
  m_EraseArea[ERASE_COMPUTER_SHOT].Set(1, 1, 1, 1, 10, 10, 10, 10);
}

bool cStage::ReadBackLayers(cVector<cStageBackLayer>& list, cDataFile& file) {
  return ReadDefaultList(list, file, "background layers");
}

bool cStage::ReadVarNames(cVector<cVarName>& list, cDataFile& file) {
  return ReadDefaultList(list, file, "variable names");
}

// Reads, in this order: settings, result switches, erase areas, palette lists, placed lists,
// background layers, variable names and, after version 172, a trailer. Any failure returns at once
// and leaves the stage partly read. After a full read, fields older versions lacked are filled in
// and Validate runs.
void cStage::Read(cDataFile& file) {
  const int version = file.Version();
  cFileData::Read(file);
  if (file.Failed()) return;
  // A level outside the bounds fails the whole read, with a message that names the bounds.
  if (m_nSpeedLevel < kMinSpeedLevel || m_nSpeedLevel > kMaxSpeedLevel) {
    file.Fail(FormatText("speed level %d is outside %d to %d", m_nSpeedLevel, kMinSpeedLevel,
                         kMaxSpeedLevel));
    return;
  }
  if (!ReadValueList(file, m_ResultItems, "result switches")) return;
  for (cEraseArea& area : m_EraseArea) {
    area.Read(file);
    if (file.Failed()) return;
  }
  // Each list is read in place, so that palette-2 bases see this stage's own entries.
  if (!cPalette::ReadBlocks(m_PalBlocks, file) || !cPalette::ReadCharas(m_PalCharas, file) ||
      !cPalette::ReadItems(m_PalItems, file))
    return;
  // Runs after the three palette lists have been read and before the placed lists are read.
  ResetNoneEntries(PaletteLists());
  if (!cPalette::ReadBlocks(m_PlacedBlocks, file, true) ||
      !cPalette::ReadCharas(m_PlacedCharas, file, true) ||
      !cPalette::ReadItems(m_PlacedItems, file, true) || !ReadBackLayers(m_BackLayers, file) ||
      !ReadVarNames(m_VarNames, file))
    return;
  std::uint32_t trailer = 0;
  // The trailer is read only to consume it; its value is not compared here.
  if (version > 172 && !file.ReadValue(trailer)) return;
  // Before 155 there are no fly hit boxes: they take the ground hit boxes, and all four hit-bottom
  // switches turn off.
  if (version < 155) {
    m_nHeroFlyHitW = m_nHeroHitW;
    m_nHeroFlyHitH = m_nHeroHitH;
    m_nCharaFlyHitW = m_nCharaHitW;
    m_nCharaFlyHitH = m_nCharaHitH;
    m_bHeroHitBottom = m_bHeroFlyHitBottom = m_bCharaHitBottom = m_bCharaFlyHitBottom = 0;
  }
  if (version < 166) m_nBgmOptA = 1;
  // The list is made exactly five long, and its last two switches are turned off.
  if (version < 181) {
    m_ResultItems.resize(5, 0);
    m_ResultItems[3] = m_ResultItems[4] = 0;
  }
  if (version < 183) m_nSceneOpt = 1;
  if (version < 184) m_bAutoEnd = 0;
  if (version < 199) m_nBgmOptB = 0;
  if (version < 200) {
    m_nHeroW = 16, m_nHeroH = 24, m_nHeroFlyW = 16, m_nHeroFlyH = 16;
    m_bHeroBottom = 1, m_bHeroFlyBottom = 0;
    m_nShowMode[0] = 0, m_nShowColour[0] = 5;
    m_nCharaW = 16, m_nCharaH = 30, m_nCharaFlyW = 16, m_nCharaFlyH = 30;
    m_bCharaBottom = 1, m_bCharaFlyBottom = 1;
  }
  if (version < 225) m_bStartCaption2 = 0;
  // Makes the list exactly 1000 long, padding with empty names or cutting a longer list.
  if (version < 754) m_VarNames.resize(1000);
  Validate();
}

// Writes this stage as both the source of placed data and the play copy.
void cStage::Write(cDataFile& file) { WriteMerged(file, *this); }

// Settings, result switches, erase areas, background layers and variable names come from playCopy.
// Palettes and placed definitions come from this stage. Validate runs on this stage only.
void cStage::WriteMerged(cDataFile& file, cStage& playCopy) {
  Validate();
  playCopy.cFileData::Write(file);
  WriteValueList(file, playCopy.m_ResultItems);
  for (cEraseArea& area : playCopy.m_EraseArea) area.Write(file);
  WritePaletteLists(PaletteLists(), file);
  WritePlaced(m_PlacedBlocks, file);
  WritePlaced(m_PlacedCharas, file);
  WritePlaced(m_PlacedItems, file);
  WriteRecordList(file, playCopy.m_BackLayers);
  WriteRecordList(file, playCopy.m_VarNames);
  // This trailer ends the file; CheckStageFileTrailer compares a file's last four bytes with it.
  file.WriteValue(kStageTrailer);
}

void cStage::Validate() {
  // Left and top keep a margin of 20 and 15, right and bottom a margin of 1. For example, a width
  // of 200 caps the right limit at 199.
  LowerTo(m_nLimitLeft, m_nWidth, 20);
  LowerTo(m_nLimitRight, m_nWidth, 1);
  LowerTo(m_nLimitTop, m_nHeight, 15);
  LowerTo(m_nLimitBottom, m_nHeight, 1);
  g_Stage.SetSpeedLevel(g_Stage.m_nSpeedLevel);
  // The cast turns a negative index into a large unsigned value before the table test.
  if (!IndexInTable(static_cast<std::uint32_t>(m_nBgm), ContentRefs().TableSize(REF_BGM)))
    m_nBgm = 0;
  ValidatePaletteLists(PaletteLists());
  for (cEdBlock& block : m_PlacedBlocks) {
    block.Validate();
    block.ValidateItemRef();
  }
  for (cEdChara& chara : m_PlacedCharas) {
    chara.Validate();
    chara.ClampIndexes();
  }
  for (cEdItem& item : m_PlacedItems) {
    item.Validate();
    item.ClampIndexes();
  }
}

// Levels 11 to 19 give n = level - 10 sub-steps and a fixed speed limit of 60. Other levels give n
// = level and a limit of 6n. Examples: 15 gives n 5, limit 60, limit step 12. Level 10 gives n 10,
// limit 60, step 6. Level 0 gives n 1, limit 6. m_dGravity must already hold its value, since the
// gravity step divides it by n squared.
void cStage::SetSpeedLevel(int level) {
  m_nSpeedLevel = level;
  const bool limited = level >= 11 && level <= 19;
  // A level below 1 has no sub-steps to divide by; it runs as level 1.
  const int n = std::max(limited ? level - 10 : level, 1);
  m_nSubSteps = n;
  m_dSubSteps = n;
  m_nStepsPerTenth = 6 * n;
  m_dSubSteps2 = static_cast<double>(n) * n;
  m_dSpeedLimit = limited ? 60 : 6.0 * n;
  m_dSpeedLimitStep = m_dSpeedLimit / n;
  m_nSubSteps8 = 8 * n;
  m_dGravityStep = m_dGravity / (static_cast<double>(n) * n);
}

// Returns the index of the first placed character with a nonzero graphic and control 0, or -1 when
// there is none.
int cStage::FindHeroDef() const {
  for (std::size_t i = 0; i < m_PlacedCharas.size(); ++i) {
    const cEdChara& chara = m_PlacedCharas.data()[i];
    if (chara.m_sGraphic != 0 && chara.m_nControl == 0) return static_cast<int>(i);
  }
  return -1;
}

// Copies the settings and play lists from source and leaves this stage with empty placed and
// palette lists. Copying onto itself returns first, so the source's own lists are not cleared.
void cStage::TakePlayData(const cStage& source) {
  if (&source == this) return;
  Copy(source);
  m_BackLayers = source.m_BackLayers;
  m_VarNames = source.m_VarNames;
  for (int i = 0; i < ERASE_AREA_COUNT; ++i) m_EraseArea[i] = source.m_EraseArea[i];
  m_ResultItems = source.m_ResultItems;
  m_PlacedBlocks.clear();
  m_PlacedCharas.clear();
  m_PlacedItems.clear();
  m_PalBlocks.clear();
  m_PalCharas.clear();
  m_PalItems.clear();
}
