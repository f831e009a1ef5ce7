// A game folder plays wherever the user keeps it: under any name of any script or bytes, at any
// depth. Each place goes through what a player does: the sample written there, the first start
// with its copy of the default data, a replay saved and played back, a story save, a chooser
// opening in the game's folders, and a stage played from the command line by its full path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/path_utils.h"
#include "platform/host_file.h"
#include "platform/host_path.h"
#include "platform/text_codec.h"
#include "play/play_scene.h"
#include "play/replay_log.h"
#include "play/scene_manager.h"
#include "project/play_data.h"
#include "project/system_data.h"
#include "project/system_ini.h"
#include "shell/file_dialog.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_game.h"
#include "tools/sample_run.h"

namespace {

const auto kNoKeys = [](int) { return std::vector<int>{}; };

// A place as the report log shows it: the bytes that are no part of a UTF-8 character, which
// in the places are 0xFE and 0xFF (UTF-8 never holds them), as U+FFFD.
std::string ShownPlace(const std::string& under) {
  std::string shown;
  for (char c : under)
    if (c == '\xFE' || c == '\xFF')
      shown += "\xEF\xBF\xBD";
    else
      shown += c;
  return shown;
}

bool Playing() {
  return g_SceneManager.m_nScene == SCENE_PLAY && g_pPlayScene &&
         g_pPlayScene->m_nPhase == PLAYPHASE_PLAY;
}

TEST(GameFolderPlace, EverythingAPlayerDoesWorksWhereverTheFolderIs) {
  const std::string fixture =
      std::string(TW_REPLAY_DIR) + "/stage01.rpl4_" + std::to_string(kDataVersion);
  for (const sFolderPlace& place : FolderPlaces()) {
    SCOPED_TRACE(place.what);
    cTempFolder folder(place.under);
    const std::string host = folder.HostPath();

    // The sample maker, given the folder from elsewhere as tools/play.sh gives it.
    ASSERT_EQ(::chdir("/"), 0);
    ASSERT_TRUE(MakeSampleGame(host));
    ASSERT_EQ(::chdir(host.c_str()), 0);
    ASSERT_TRUE(std::filesystem::is_directory(host + "/default"));
    ASSERT_FALSE(std::filesystem::exists(host + "/data"));

    {
      // The first start copies the default data, and plays.
      cHeadlessRun run;
      ASSERT_TRUE(run.Start()) << (run.Messages().empty() ? "" : run.Messages().back());
      EXPECT_TRUE(std::filesystem::is_regular_file(host + "/data/System.dat"));
      EXPECT_TRUE(std::filesystem::is_regular_file(host + "/Report_Game.txt"));
      ASSERT_GE(run.RunUntil(
                    [] { return g_SceneManager.m_pTitle && g_SceneManager.m_pTitle->m_nPhase == 1; },
                    120, kNoKeys),
                0);

      // A replay played, saved under the name the game proposes, and played back to the end
      // the recorded one reaches.
      ASSERT_TRUE(run.StartReplay(CopyIntoGameFolder(fixture)));
      ASSERT_GE(run.RunUntil(&Playing, 600, kNoKeys), 0);
      const std::string name = ProposeReplayFileName();
      EXPECT_EQ(platform::HostPath(name).rfind(host + "/user_data/rpl4/stage01__", 0), 0u) << name;
      ASSERT_EQ(SaveReplayOfAttempt(name, 0), 1) << name;
      ASSERT_TRUE(run.StartReplay(name));
      const auto ended = [] { return CurrentPlayEnd().nState == sPlayEnd::CLEARED; };
      EXPECT_GE(run.RunUntil(ended, 3000, TapButton1), 0);
      EXPECT_EQ(DescribePlayEnd(CurrentPlayEnd()), "cleared, score 740, 1220 frames");

      // A story save and its load.
      cPlayData record;
      record.m_nTotalScore = 4321;
      ASSERT_EQ(record.SaveSlot(0), 1);
      cPlayData loaded;
      ASSERT_EQ(loaded.LoadSlot(0), 1);
      EXPECT_EQ(loaded.m_nTotalScore, 4321);

      // The choosers open in the game's folders.
      EXPECT_EQ(ChooserHostFolder(""), host);
      EXPECT_EQ(ChooserHostFolder("user_data\\rpl4\\"), host + "/user_data/rpl4/");
      std::string proposal = name;
      ASSERT_EQ(PathToRelativeStr(proposal), 1);
      EXPECT_EQ(proposal.rfind("user_data\\rpl4\\stage01__", 0), 0u) << proposal;
      // The first start's question, and nothing else.
      ASSERT_FALSE(run.Messages().empty());
      EXPECT_EQ(run.Messages()[0].rfind("\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF", 0), 0u);  // "データ"
      for (std::size_t i = 1; i < run.Messages().size(); ++i) ADD_FAILURE() << run.Messages()[i];
    }
    {
      // A stage given on the command line by its full path is played at once.
      cHeadlessRun run;
      ASSERT_TRUE(run.Start(host + "/data/stg4/stage01.stg4"))
          << (run.Messages().empty() ? "" : run.Messages().back());
      ASSERT_GE(run.RunUntil(&Playing, 600, kNoKeys), 0) << "scene " << g_SceneManager.m_nScene;
      EXPECT_EQ(g_PlayData.m_strStageName.rfind("data\\stg4\\stage01", 0), 0u)
          << g_PlayData.m_strStageName;
      for (const std::string& message : run.Messages()) ADD_FAILURE() << message;
    }
    {
      // One named by its full path that is not there is named in the report log with the
      // folder as the host spells it (from the folder, where the path is longer than the
      // program's record of the stage to play holds), and the title comes first.
      cHeadlessRun run;
      const std::string missing = host + "/data/stg4/missing.stg4";
      ASSERT_TRUE(run.Start(missing));
      EXPECT_EQ(g_SceneManager.m_nScene, SCENE_TITLE);
      const std::string open = "\xE3\x80\x8C";  // 「
      const bool fits = platform::ProgramPath(missing).size() < kFreeStageSize;
      const std::string tail = (fits ? ShownPlace(place.under) + "\\" : open) +
                               "data\\stg4\\missing.stg4" +
                               platform::Cp932ToUtf8("」の読み込みに失敗しました！");
      int named = 0;
      for (const std::string& line : ReadLines("Report_Game.txt"))
        named += line.rfind(open, 0) == 0 && line.size() >= tail.size() &&
                 line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
      EXPECT_EQ(named, 1) << ReadText("Report_Game.txt");
    }
  }
}

}  // namespace
