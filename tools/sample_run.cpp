/*
 * Drives the game with no player present. cHeadlessRun replaces the timer's clock and sleep with a
 * counter, answers every message box itself, and swaps the program's records for default ones,
 * keeping the old ones to put back. Start brings up the window, video and game. Frame sets the
 * keys and advances the scene manager one step, and RunUntil repeats Frame until a test holds. The
 * free functions read how a play stands and turn a key script into per-frame key lists.
 */
#include "tools/sample_run.h"

#include <sstream>

#include "content/shot.h"
#include "foundation/file_data.h"
#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "foundation/timer.h"
#include "platform/close_request.h"
#include "platform/host_file.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/thread_messages.h"
#include "platform/video.h"
#include "platform/vorbis_trial.h"
#include "play/input.h"
#include "play/play_scene.h"
#include "play/replay_log.h"
#include "play/requests.h"
#include "play/scene_manager.h"
#include "project/option_data.h"
#include "project/play_data.h"
#include "project/ranking.h"
#include "project/stage.h"
#include "project/system_bitmaps.h"
#include "project/system_ini.h"
#include "shell/entry.h"
#include "shell/main_window.h"
#include "shell/menu_scene.h"
#include "shell/startup.h"
#include "shell/wnd.h"
#include "tools/prepared_tables_scope.h"

namespace {

// The run's clock: a frame takes 16 or 17 ms of it, and a sleep moves it on by its length.
std::uint64_t g_nClockMs = 0;
std::uint64_t ClockNow() { return g_nClockMs; }
// A zero-length sleep still moves the clock by 1 ms, so a loop that waits with a sleep of 0 sees
// time pass.
void ClockSleep(std::uint32_t ms) { g_nClockMs += ms == 0 ? 1 : ms; }

std::vector<std::string> g_Messages;

// Every box gets its default answer, and a question its yes: the first start makes the data
// folder and the options are kept.
int AnswerBox(const std::string& text, const std::string&, int type) {
  // Kept for Messages, so a caller can see every box the run raised.
  g_Messages.push_back(text);
  // The low four bits of type pick the buttons.
  return (type & 0xF) == platform::kBoxYesNo ? platform::kAnswerYes : platform::DefaultAnswer(type);
}

}  // namespace

// A copy of the program-wide records a run can change; Take reads them from the globals and Put
// writes them back.
struct cHeadlessRun::sProgramRecords {
  cOptionData option;
  cPlayData play, playAtStart, prevPlayAtStart;
  cRanking ranking;
  cKeyConfig keys;
  sSystemIni systemIni;
  int bTestPlay = 0, bEditorLaunch = 0, nPlaybackReplayVersion = 0;

  static sProgramRecords Take() {
    return {g_OptionData,   g_PlayData,  g_PlayDataAtStart, g_PrevPlayDataAtStart,
            g_Ranking,      g_KeyConfig, g_SystemIni,       g_bTestPlay,
            g_bEditorLaunch, g_nPlaybackReplayVersion};
  }
  void Put() const {
    g_OptionData = option;
    g_PlayData = play;
    g_PlayDataAtStart = playAtStart;
    g_PrevPlayDataAtStart = prevPlayAtStart;
    g_Ranking = ranking;
    g_KeyConfig = keys;
    g_SystemIni = systemIni;
    g_bTestPlay = bTestPlay;
    g_bEditorLaunch = bEditorLaunch;
    g_nPlaybackReplayVersion = nPlaybackReplayVersion;
  }
};

cHeadlessRun::cHeadlessRun()
    : m_pTrialOutcome(std::make_unique<platform::cTrialOutcomeScope>()),
      m_pPreparedTables(std::make_unique<cPreparedTablesScope>()) {
  g_nClockMs = 1000;
  g_Messages.clear();
  SetTimerClock(&ClockNow);
  SetTimerSleep(&ClockSleep);
  ResetTimers();
  platform::SetMessageBoxHandler(&AnswerBox);
  platform::ResetCloseRequest();
  // A quit or close an earlier run left in this thread's queue is not this run's.
  platform::DiscardThreadMessages();
  platform::ReleaseAllKeys();
  // The destructor writes these names back over g_SystemBmpInfo.
  for (const cBmpInfo& info : g_SystemBmpInfo) m_SystemBmpFiles.push_back(info.szFile);
  // The records in force are kept for the destructor, and the run starts from default-made ones.
  m_pRecordsBefore = std::make_unique<sProgramRecords>(sProgramRecords::Take());
  sProgramRecords().Put();
}

cHeadlessRun::~cHeadlessRun() {
  // ExitGame runs only when Start got past opening the video.
  if (m_bStarted) ExitGame();
  g_SceneManager.DeleteAll();
  g_SceneManager = cSceneManager();
  for (eSceneId id :
       {SCENE_TITLE, SCENE_WORLDMAP, SCENE_MAPMENU, SCENE_CHALLENGE, SCENE_PLAY, SCENE_OPTION})
    SetSceneCreator(id, nullptr);
  RemoveMainThreadServices();
  platform::CloseVideo();
  ResetMainWindowState();
  platform::LeaveMainThread();
  platform::ReleaseAllKeys();
  platform::SetMessageBoxHandler(nullptr);
  platform::ResetCloseRequest();
  SetTimerClock(nullptr);
  SetTimerSleep(nullptr);
  ResetTimers();
  for (std::size_t i = 0; i < m_SystemBmpFiles.size(); ++i)
    g_SystemBmpInfo[i].szFile = m_SystemBmpFiles[i];
  // Last of all, the records saved by the constructor replace whatever the run left.
  m_pRecordsBefore->Put();
}

bool cHeadlessRun::Start(const std::string& commandLine) {
  g_nDataVersion = kDataVersion;
  g_bStripCR = 1;
  ReportOpen("Report_Game.txt");
  RegisterMenuScenes();
  RegisterPlayScene();
  platform::BecomeMainThread();
  InstallMainThreadServices();
  g_MainWnd.Setup(640, 480, 100, 100, 640, 480, WS_MAIN_WINDOW);
  platform::sVideoMode mode;
  if (!platform::OpenVideo(mode)) return false;
  g_hWnd.store(&g_MainWnd);
  g_MainWnd.WndProc(&g_MainWnd, WM_CREATE, 0, 0);
  // The dummy driver reports no focus: the window counts as active from its creation.
  g_MainWnd.WndProc(&g_MainWnd, WM_ACTIVATEAPP, 1, 0);
  // Set before InitGame, so a failed InitGame is still undone by ExitGame in the destructor.
  m_bStarted = true;
  if (!InitGame(commandLine, SW_SHOWNORMAL)) return false;
  g_bStarted.store(1);
  return true;
}

bool cHeadlessRun::Frame(const std::vector<int>& keys, const std::vector<int>& taps) {
  // Keys held in the last frame are released first, so only the keys listed here are down for this
  // frame.
  platform::ReleaseAllKeys();
  for (int key : keys) platform::SetKeyDown(key, true);
  // A tap is pressed and released before the frame runs.
  for (int key : taps) {
    platform::SetKeyDown(key, true);
    platform::SetKeyDown(key, false);
  }
  // Frames take 17, 17 and 16 ms in turn: 50 ms for every three frames.
  g_nClockMs += (m_nFrames % 3 == 2) ? 16 : 17;
  ++m_nFrames;
  // False when a close was requested before or during the frame, or when the scene manager's Frame
  // returns zero.
  if (platform::IsCloseRequested()) return false;
  return g_SceneManager.Frame() != 0 && !platform::IsCloseRequested();
}

int cHeadlessRun::RunUntil(const std::function<bool()>& done, int bound,
                           const std::function<std::vector<int>(int)>& keysOf) {
  // Returns how many frames ran before done held, so done true after five frames gives 5. It
  // returns -1 if a frame fails or if done is still false after bound frames, and done is checked
  // once more after the last frame.
  for (int frame = 0; frame < bound; ++frame) {
    if (done()) return frame;
    if (!Frame(keysOf(frame))) return -1;
  }
  return done() ? bound : -1;
}

const std::vector<std::string>& cHeadlessRun::Messages() const { return g_Messages; }

bool cHeadlessRun::StartReplay(const std::string& path) {
  // The game kind and play mode are set before the replay file is read.
  g_SceneManager.m_nGameKind = GAME_REPLAY;
  g_SceneManager.m_nPlayMode = PLAYMODE_REPLAY;
  g_SceneManager.m_bRanking = 0;
  if (LoadReplayForPlay(path) != 1) return false;
  // As the main window's request does: a replay that starts over reads its file again.
  g_Stage.m_strPath = path;
  g_SceneManager.m_nPrevScene = g_SceneManager.m_nScene;
  g_SceneManager.m_nScene = SCENE_PLAY;
  return true;
}

sPlayEnd CurrentPlayEnd() {
  sPlayEnd end;
  // Outside the play scene, or with no play scene object, the default-made end is returned
  // unchanged.
  if (g_SceneManager.m_nScene != SCENE_PLAY || !g_pPlayScene) return end;
  // A stage end counts as cleared, a retry or game over as lost, and any other phase as still
  // playing.
  switch (g_pPlayScene->m_nPhase) {
    case PLAYPHASE_STAGEEND:
      end.nState = sPlayEnd::CLEARED;
      break;
    case PLAYPHASE_RETRY:
    case PLAYPHASE_GAMEOVER:
      end.nState = sPlayEnd::LOST;
      break;
    default:
      end.nState = sPlayEnd::PLAYING;
      break;
  }
  end.nScore = g_PlayData.m_nScore;
  end.nFrames = g_pPlayScene->m_nPlayFrames;
  return end;
}

std::string DescribePlayEnd(const sPlayEnd& end) {
  static const char* const kStates[] = {"playing", "cleared", "lost", "no stage"};
  return std::string(kStates[end.nState]) + ", score " + std::to_string(end.nScore) + ", " +
         std::to_string(end.nFrames) + " frames";
}

// Each line is a frame count followed by words of key letters from LRUDZXCV, and those keys are
// held for that many frames. For example, "3 LZ" adds three frames holding left and Z, and "2 -"
// adds two frames with no key.
std::vector<std::vector<int>> ParseKeyScript(const std::string& text, std::string& error) {
  std::vector<std::vector<int>> frames;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Text from # onward is a comment, and a line left blank is skipped.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    long count = 0;
    std::string keys;
    if (!(words >> count)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = "line " + std::to_string(number) + ": no frame count";
      return {};
    }
    // Counts run from 0 to 1000000, and a count of 0 adds no frames. Any error empties the result
    // and names the line.
    if (count < 0 || count > 1000000) {
      error = "line " + std::to_string(number) + ": a frame count out of range";
      return {};
    }
    std::vector<int> held;
    while (words >> keys) {
      // Only a whole word "-" is skipped; a - inside a word is an unknown key.
      if (keys == "-") continue;
      for (char c : keys) {
        static const std::string kNames = "LRUDZXCV";
        const std::size_t at = kNames.find(c);
        if (at == std::string::npos) {
          error = "line " + std::to_string(number) + ": unknown key " + std::string(1, c);
          return {};
        }
        // A letter's place in kNames is its bit for KeysOfBits, so L is bit 0 and V is bit 7.
        held.push_back(KeysOfBits(1u << at).front());
      }
    }
    frames.insert(frames.end(), static_cast<std::size_t>(count), held);
  }
  return frames;
}

std::vector<int> KeysOfBits(std::uint32_t bits) {
  static const int kCodes[] = {platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP,
                               platform::VK_DOWN, 'Z', 'X', 'C', 'V'};
  std::vector<int> keys;
  // Bit 0 is left, through bit 3 for down, then Z, X, C and V; bits above 7 are ignored.
  for (int bit = 0; bit < 8; ++bit)
    if (bits & (1u << bit)) keys.push_back(kCodes[bit]);
  return keys;
}

std::vector<int> TapButton1(int frame) {
  // Z is down on even frames and up on odd ones, so it is pressed anew every two frames.
  return frame % 2 == 0 ? std::vector<int>{'Z'} : std::vector<int>{};
}
