/*
 * Exercises the story slot and challenge save files through cPlayData's SaveSlot, LoadSlot,
 * SaveChallenge and LoadChallenge, together with the shared slot table g_SlotInfo,
 * LoadSlotHeaders, SlotDateText and BuildSlotList. Each test runs in a temporary folder holding
 * the user_data folders, with g_SystemData reset to defaults and g_SlotInfo emptied before and
 * after. Faults are injected through scoped hooks on file replacement, low-level calls and message
 * boxes. The tests then check that a failed write or an unreadable file leaves the bytes on disk
 * as they were.
 */
#include "project/story_save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

#include "foundation/report.h"
#include "platform/host_file.h"
#include "platform/message_box.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"
#include "project/paths.h"
#include "project/play_data.h"
#include "project/system_data.h"
#include "tests/support/scoped_value.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kChallengePath = "user_data/challenge/Challenge.dat";

class StorySaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReportOpen("Report_Game.txt"));
    for (const char* folder : {"user_data", "user_data\\story", "user_data\\challenge"})
      ASSERT_TRUE(platform::MakeHostFolder(folder));
    g_SystemData.SetDefault();
    // All four entries are cleared so lives are stored as plain numbers unless a test turns one
    // on; LivesOfALoadedSave uses entry 0 for story and entry 1 for challenge.
    g_SystemData.m_bUnlimitedLives = {0, 0, 0, 0};
    // g_SlotInfo is global and SaveSlot writes into it, so it is emptied here and again in
    // TearDown to keep one test's slots from reaching the next.
    g_SlotInfo.assign(kStorySlotCount, cSlotInfo());
  }
  void TearDown() override { g_SlotInfo.assign(kStorySlotCount, cSlotInfo()); }
  // Turns backslashes into slashes for ReadBytes and WriteBytes; for example, slot 2 gives
  // "user_data/story/Story03.dat".
  static std::string SlotFile(int slot) {
    std::string path = MakeStorySlotPath(slot);
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }
  cTempFolder folder;
  cScopedGlobal<cSystemData> m_KeepSystem{g_SystemData};
};

// Slot indices are zero-based while file numbers are one-based with two digits: 0 gives 01, 9
// gives 10 and 98 gives 99.
TEST_F(StorySaveTest, SlotFileNames) {
  EXPECT_EQ(MakeStorySlotPath(0), "user_data\\story\\Story01.dat");
  EXPECT_EQ(MakeStorySlotPath(9), "user_data\\story\\Story10.dat");
  EXPECT_EQ(MakeStorySlotPath(98), "user_data\\story\\Story99.dat");
}

TEST_F(StorySaveTest, SaveAndLoadASlot) {
  cPlayData record;
  record.m_nLives = 3;
  record.m_nTotalScore = 4567;
  record.m_CommonVar[10] = 8;
  ASSERT_EQ(record.SaveSlot(2), 1);
  EXPECT_EQ(g_SlotInfo[2].m_nState, SLOT_SAVED);
  EXPECT_EQ(g_SlotInfo[2].m_bValid, 1);
  EXPECT_GE(g_SlotInfo[2].m_SaveTime.wYear, 2024);
  const Bytes file = ReadBytes(SlotFile(2));

  cPlayData loaded;
  ASSERT_EQ(loaded.LoadSlot(2), 1);
  EXPECT_EQ(loaded.m_nTotalScore, 4567);
  EXPECT_EQ(loaded.m_CommonVar[10], 8);
  EXPECT_EQ(loaded.m_SaveTime.wMinute, g_SlotInfo[2].m_SaveTime.wMinute);
  // Writing the loaded record out again must reproduce the slot file byte for byte, so loading
  // neither drops nor adds data.
  ASSERT_EQ(loaded.SaveFile("copy.dat"), 1);
  EXPECT_EQ(ReadBytes("copy.dat"), file);

  cVector<cSlotInfo> headers(kStorySlotCount);
  LoadSlotHeaders(headers);
  EXPECT_EQ(headers[2].m_nState, SLOT_SAVED);
  EXPECT_EQ(headers[2].m_SaveTime.wSecond, g_SlotInfo[2].m_SaveTime.wSecond);
  EXPECT_EQ(headers[1].m_nState, SLOT_EMPTY);
  EXPECT_EQ(headers[1].m_bValid, 0);
  cPlayData untouched;
  untouched.m_nLives = 6;
  EXPECT_EQ(untouched.LoadSlot(1), 0);  // nothing saved there
  EXPECT_EQ(untouched.m_nLives, 6);
  EXPECT_EQ(untouched.SaveSlot(-1), 0);
  EXPECT_EQ(untouched.SaveSlot(kStorySlotCount), 0);
}

// A replace hook returning false makes the last step of each save fail. The save must then return
// 0 and change nothing: not the file, not g_SlotInfo's time, not the record's m_SaveTime. A
// challenge file that did not exist is not created.
TEST_F(StorySaveTest, AnInterruptedSaveKeepsTheOldSave) {
  cPlayData record;
  record.m_nTotalScore = 100;
  ASSERT_EQ(record.SaveSlot(0), 1);
  const Bytes old = ReadBytes(SlotFile(0));
  // 1999 marks the entry so the check below shows that a failed save leaves it alone.
  g_SlotInfo[0].m_SaveTime.wYear = 1999;  // the time the list shows for the old save
  const platform::sSystemTime before = record.m_SaveTime;

  {
    cScopedGlobal interrupt(&platform::SetReplaceFaultHook,
                            [](const std::string&) { return false; });
    record.m_nTotalScore = 200;
    EXPECT_EQ(record.SaveSlot(0), 0);
    EXPECT_EQ(ReadBytes(SlotFile(0)), old);
    EXPECT_EQ(g_SlotInfo[0].m_SaveTime.wYear, 1999);
    EXPECT_EQ(record.m_SaveTime.wMilliseconds, before.wMilliseconds);
    EXPECT_EQ(record.SaveChallenge(), 0);
    EXPECT_FALSE(platform::HostFileExists(kChallengePath));
  }
  cPlayData loaded;
  ASSERT_EQ(loaded.LoadSlot(0), 1);
  EXPECT_EQ(loaded.m_nTotalScore, 100);
}

// A save that cannot be read is shown as such and is never written over.
TEST_F(StorySaveTest, UnreadableSavesAreShownAndKept) {
  cPlayData record;
  record.m_nTotalScore = 100;
  ASSERT_EQ(record.SaveSlot(4), 1);
  Bytes newer = ReadBytes(SlotFile(4));
  newer[0] = 0x36;  // version 822
  newer[1] = 0x03;
  const Bytes good = ReadBytes(SlotFile(4));
  const Bytes damaged(good.begin(), good.end() - 10);
  // Three bad files are tried in turn: one with its leading bytes changed, one with its last ten
  // bytes cut off, and one of only two bytes.
  for (const Bytes& bytes : {newer, damaged, Bytes{1, 2}}) {
    WriteBytes(SlotFile(4), bytes);
    cVector<cSlotInfo> headers(kStorySlotCount);
    // The header starts filled from a live record, so LoadSlotHeaders must mark it unreadable
    // rather than leave it as it was.
    headers[4].Set(record);
    LoadSlotHeaders(headers);
    EXPECT_EQ(headers[4].m_nState, SLOT_UNREADABLE);
    EXPECT_EQ(headers[4].m_bValid, 0);
    EXPECT_FALSE(SlotDateText(headers[4]).empty());

    cPlayData other;
    other.m_nTotalScore = 7;
    EXPECT_EQ(other.LoadSlot(4), 0);
    EXPECT_EQ(other.m_nTotalScore, 7);
    EXPECT_EQ(other.SaveSlot(4), 0);
    EXPECT_EQ(ReadBytes(SlotFile(4)), bytes);

    WriteBytes(kChallengePath, bytes);
    EXPECT_EQ(other.LoadChallenge(), 0);
    EXPECT_EQ(other.SaveChallenge(), 0);
    EXPECT_EQ(ReadBytes(kChallengePath), bytes);
  }
  // Once the player removes the file, the slot is free again.
  ASSERT_TRUE(platform::RemoveHostFile(MakeStorySlotPath(4)));
  cVector<cSlotInfo> headers(kStorySlotCount);
  LoadSlotHeaders(headers);
  EXPECT_EQ(headers[4].m_nState, SLOT_EMPTY);
  EXPECT_EQ(record.SaveSlot(4), 1);
}

// A save whose every read fails for a reason of the system (a fault of the disk) may be whole:
// the slot is shown as one that does not read, its load says the system's reason and no damage,
// and it is not written over; its challenge file likewise.
TEST_F(StorySaveTest, ASaveWhoseReadFailsIsKeptWithItsReason) {
  // Static so the capture-less handler lambda can reach it; it is cleared in case the test body
  // runs more than once.
  static std::vector<std::string> s_boxes;
  s_boxes.clear();
  cScopedGlobal boxes(&platform::SetMessageBoxHandler,
                      [](const std::string& text, const std::string&, int type) {
                        // Each box's text is kept after Utf8ToCp932 and answered with
                        // DefaultAnswer for its type, so no box waits for input.
                        s_boxes.push_back(platform::Utf8ToCp932(text));
                        return platform::DefaultAnswer(type);
                      });
  cPlayData record;
  record.m_nTotalScore = 100;
  ASSERT_EQ(record.SaveSlot(4), 1);
  ASSERT_EQ(record.SaveChallenge(), 1);
  const Bytes good = ReadBytes(SlotFile(4)), challenge = ReadBytes(kChallengePath);
  // Set only after the good files exist: from here every "read" call fails with EIO and all other
  // calls go through.
  cScopedGlobal fault(&platform::SetCallFaultHook,
                      [](std::string_view call, std::string_view) {
                        return call == "read" ? EIO : 0;
                      });
  cVector<cSlotInfo> headers(kStorySlotCount);
  LoadSlotHeaders(headers);
  EXPECT_EQ(headers[4].m_nState, SLOT_UNREADABLE);
  cPlayData other;
  other.m_nTotalScore = 7;
  EXPECT_EQ(other.LoadSlot(4), 0);
  EXPECT_EQ(other.LoadChallenge(), 0);
  EXPECT_EQ(other.m_nTotalScore, 7);
  EXPECT_EQ(other.SaveSlot(4), 0);
  EXPECT_EQ(other.SaveChallenge(), 0);
  // Exactly four boxes appear, in this order: the two failed loads, then the two refused saves,
  // each naming the file and the system's text for EIO; LoadSlotHeaders adds none.
  EXPECT_EQ(s_boxes,
            (std::vector<std::string>{
                "user_data\\story\\Story05.dat の読み込みに失敗しました！(Input/output error)",
                "user_data\\challenge\\Challenge.dat の読み込みに失敗しました！(Input/output "
                "error)",
                "user_data\\story\\Story05.dat は読み込みに失敗したので上書きせずに残します！\n("
                "Input/output error)",
                "user_data\\challenge\\Challenge.dat は読み込みに失敗したので上書きせずに残します"
                "！\n(Input/output error)"}));
  EXPECT_EQ(ReadBytes(SlotFile(4)), good);
  EXPECT_EQ(ReadBytes(kChallengePath), challenge);
}

TEST_F(StorySaveTest, LivesOfALoadedSave) {
  struct sCase {
    int playMode;
    int unlimited;
    std::int32_t savedLives;
    std::int32_t wantEntry, wantLives;
  };
  // Each case saves entry lives 2 with the given lives and sets the mode's unlimited flag only
  // after saving, then loads. A stored kUnlimitedLives with the flag off gets the mode's start
  // lives, 5 for story from entry 0 and 8 for challenge from entry 1, and entry lives stay 2. With
  // the flag on, both become kUnlimitedLives, and a stored 3 with the flag off stays 3.
  for (const sCase& c :
       {sCase{PLAY_MODE_STORY, 0, kUnlimitedLives, 2, 5},
        sCase{PLAY_MODE_STORY, 1, 3, kUnlimitedLives, kUnlimitedLives},
        sCase{PLAY_MODE_STORY, 0, 3, 2, 3}, sCase{PLAY_MODE_CHALLENGE, 0, kUnlimitedLives, 2, 8},
        sCase{PLAY_MODE_CHALLENGE, 1, 3, kUnlimitedLives, kUnlimitedLives}}) {
    cPlayData record;
    record.m_nEntryLives = 2;
    record.m_nLives = c.savedLives;
    g_SystemData.m_bUnlimitedLives = {0, 0, 0, 0};
    g_SystemData.m_nStartLives = {5, 8, 5, 5};
    cPlayData loaded;
    if (c.playMode == PLAY_MODE_STORY) {
      ASSERT_EQ(record.SaveSlot(0), 1);
      g_SystemData.m_bUnlimitedLives[0] = c.unlimited;
      ASSERT_EQ(loaded.LoadSlot(0), 1);
    } else {
      ASSERT_EQ(record.SaveChallenge(), 1);
      g_SystemData.m_bUnlimitedLives[1] = c.unlimited;
      ASSERT_EQ(loaded.LoadChallenge(), 1);
    }
    EXPECT_EQ(loaded.m_nEntryLives, c.wantEntry);
    EXPECT_EQ(loaded.m_nLives, c.wantLives);
  }
}

TEST_F(StorySaveTest, SlotListLines) {
  cVector<cSlotInfo> headers(kStorySlotCount);
  headers[96].m_bValid = 1;
  headers[96].m_nState = SLOT_SAVED;
  headers[96].m_SaveTime = {2026, 3, 2, 9, 7, 5, 59, 999};
  headers[97].m_nState = SLOT_UNREADABLE;
  // Starting at index 95 with a window of ten rows gives only four lines, the last numbered 99;
  // rows count from 0 and slot numbers are index + 1.
  const std::vector<sSlotListLine> lines = BuildSlotList(headers, 95, 10);
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].nRow, i);
    EXPECT_EQ(lines[i].nSlotNumber, 96 + i);
  }
  EXPECT_EQ(lines[0].strDate, "");
  EXPECT_EQ(lines[1].strDate, "2026/03/09 07:05");
  EXPECT_EQ(lines[2].strDate, SlotDateText(headers[97]));
  EXPECT_NE(lines[2].strDate, "");

  // Rows before index 0 are dropped but still counted: with start -2, rows 0 and 1 fall outside,
  // so the one line is row 2 showing slot 1.
  const std::vector<sSlotListLine> top = BuildSlotList(headers, -2, 3);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].nRow, 2);
  EXPECT_EQ(top[0].nSlotNumber, 1);
}

}  // namespace
