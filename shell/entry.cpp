#include "shell/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/file_data.h"
#include "foundation/message_box.h"
#include "foundation/report.h"
#include "foundation/shell_services.h"
#include "foundation/strings.h"
#include "foundation/thread.h"
#include "foundation/window_messages.h"
#include "media/sound.h"
#include "platform/clock.h"
#include "platform/close_request.h"
#include "platform/dialog_host.h"
#include "platform/host_file.h"
#include "platform/instance_lock.h"
#include "platform/midi_synth.h"
#include "platform/running_copy.h"
#include "platform/text_codec.h"
#include "platform/thread_messages.h"
#include "platform/video.h"
#include "objects/object_services.h"
#include "play/replay_log.h"
#include "play/requests.h"
#include "play/scene_manager.h"
#include "play/stage_start.h"
#include "project/play_data.h"
#include "project/ranking.h"
#include "project/stage_loader.h"
#include "shell/file_select_dlg.h"
#include "shell/main_window.h"
#include "shell/name_entry_dlg.h"
#include "shell/start_dlg.h"
#include "shell/startup.h"

namespace {

void SendPlaySound(int n) {
  SendMainWindowRequest(WM_PLAYSOUND, static_cast<std::uintptr_t>(n), 0);
}

int ScenePlayMode() { return static_cast<int>(g_SceneManager.m_nPlayMode); }

// The stage loader's nested loop on the main thread: every turn the window's events are
// fetched and handled as this loop does, and waiting frames shown, so the window stays
// responsive. A close (the close box too) is kept by the loader for this loop.
void NestedTurn() {
  if (!platform::IsMainThread()) return;
  platform::PumpVideoEvents();
  DispatchWindowEvents(true);
  platform::PresentPendingFrame();
}

// The other messages the loader does not keep go to the main window, as in this loop.
void NestedMessage(const platform::sThreadMessage& message) {
  if (!platform::IsMainThread()) return;
  if (HWND hwnd = g_hWnd.load())
    g_MainWnd.WndProc(hwnd, message.message, message.wParam, message.lParam);
}

// While a dialog runs: requests are served and frames shown (the window's own events wait
// for the dialog to end).
void DialogIdle() {
  platform::PumpVideoEvents();
  platform::ServeRequests();
  platform::PresentPendingFrame();
}

// How long a lock held under an id that names no process is tried again before start-up goes
// on: its holder empties the file as it takes it, and writes its id once its window exists.
constexpr std::uint64_t kGoneOwnerWaitMs = 500;

// What became of the single-instance question.
enum class eInstance {
  GoOn,        // start-up goes on (with the lock, or with unlocked saying why not)
  Declined,    // the user kept the running copy, or it could not be ended: this start ends
  Unanswered,  // no box could ask (no display): the running copy is kept, this start fails
};

// Single instance. Only a lock another copy holds asks: where no lock can be had at all,
// unlocked says why (for the report log, which begins after this) and start-up goes on without
// one; the lock only spares the user a second copy. Where no box can be shown, the answer is the
// one that ends nothing.
eInstance TakeInstance(platform::cInstanceLock& lock, std::string& unlocked) {
  if (lock.TryAcquire(kInstanceLockName, &unlocked) != platform::eLockTry::HeldByAnother)
    return eInstance::GoOn;
  const int answer = MesBoxIfShown(
      "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this "
      "program now. Restart?",
      "二重起動", MB_YESNO);
  if (answer == 0) {
    std::fputs("Another copy of the program is running, and no one could be asked whether to end "
               "it: this start ends.\n",
               stderr);
    return eInstance::Unanswered;
  }
  if (answer != IDYES) return eInstance::Declined;
  // The question may have stood for minutes: the copy may have ended meanwhile, and its id
  // been given to another process. The lock is tried again first, and only a running copy of
  // this program of this user is ended.
  const std::uint64_t until = platform::MonotonicMs() + kGoneOwnerWaitMs;
  for (;;) {
    if (lock.TryAcquire(kInstanceLockName, &unlocked) != platform::eLockTry::HeldByAnother)
      return eInstance::GoOn;
    const pid_t owner = lock.OwnerId();
    if (owner == 0) {
      // Its window does not exist yet, or its id could not be written: no one to end.
      unlocked = "another copy holds it under no process id (its window not yet made, or its "
                 "id not written), so none was ended";
      return eInstance::GoOn;
    }
    switch (platform::EndRunningCopy(owner)) {
      case platform::eEndCopy::Ended:
        if (!lock.WaitAcquire(500))
          unlocked = "another copy holds it still after the copy it named was ended";
        return eInstance::GoOn;
      case platform::eEndCopy::Refused:
        MesBox("プログラムの終了に失敗しました。", "二重起動", MB_OK);
        return eInstance::Declined;
      case platform::eEndCopy::Gone:
        break;
    }
    if (platform::MonotonicMs() >= until) {
      unlocked = "another copy holds it under the id of a process that has ended, so none was "
                 "ended";
      return eInstance::GoOn;
    }
    platform::SleepMs(1);
  }
}

// Says, on standard error and in the report log where it is open, why the program runs without
// the single-instance lock.
void ReportUnlocked(const std::string& unlocked) {
  if (!unlocked.empty())
    ReportHostPathStderr("Running without the single-instance lock: %s", unlocked);
}

// The start-up's length and, at the end, what became of the frames made. The start-up is the
// program's own work: the time a box or dialog waited for the user's answer is left out. The
// frames are counted from the window's opening, so that the figures add up: made = shown +
// skipped after holds + dropped in steady play + still waiting.
struct sPresentLog {
  bool started = false;
  std::uint64_t firstMs = 0;

  void Presented() {
    if (started) return;
    started = true;
    const std::uint64_t sinceStart = platform::MsSinceProgramStart();
    const std::uint64_t waited = platform::MsWaitedForUser();
    Report("start-up: %llu ms",
           static_cast<unsigned long long>(sinceStart > waited ? sinceStart - waited : 0));
    firstMs = platform::MonotonicMs();
  }
  void End() const {
    if (!started) return;
    const platform::sFrameStats frames = platform::FrameStats();
    Report("frames made %llu, shown %llu, skipped catching up after holds %llu, dropped in "
           "steady play %llu, left waiting %llu in %llu ms",
           static_cast<unsigned long long>(frames.nSubmitted),
           static_cast<unsigned long long>(frames.nPresented),
           static_cast<unsigned long long>(frames.nSkipped),
           static_cast<unsigned long long>(frames.nDropped),
           static_cast<unsigned long long>(frames.nWaiting),
           static_cast<unsigned long long>(platform::MonotonicMs() - firstMs));
  }
};

constexpr std::uint32_t kIdleWaitMs = 50;

// The main thread's loop until WM_QUIT; returns its code.
int MessagePump() {
  sPresentLog log;
  for (;;) {
    if (platform::TakeCloseSignal()) g_MainWnd.WndProc(g_hWnd.load(), WM_CLOSE, 0, 0);
    platform::PumpVideoEvents();
    DispatchWindowEvents();
    platform::sThreadMessage message;
    while (platform::PeekThreadMessage(message, true)) {
      if (message.message == WM_QUIT) {
        log.End();
        return static_cast<int>(message.wParam);
      }
      if (HWND hwnd = g_hWnd.load())
        g_MainWnd.WndProc(hwnd, message.message, message.wParam, message.lParam);
    }
    platform::ServeRequests();
    if (platform::PresentPendingFrame()) log.Presented();
    ResumePendingClose();
    // Idle until a window event, a message, a request or the next frame; frames already
    // waiting are shown first. The bound keeps the close signal and a close waiting for the
    // pause loop answered.
    if (platform::PendingFrameCount() == 0) platform::WaitMainThread(kIdleWaitMs);
  }
}

}  // namespace

void InstallMainThreadServices() {
  platform::SetRequestHandler(&HandleMainWindowRequest);
  SetPlaySoundSender(&SendPlaySound);
  SetStageLoadMessageHandler(&NestedMessage);
  SetStageLoadTurnHandler(&NestedTurn);
  SetPlayModeSource(&ScenePlayMode);
  SetRankingPlayModeSource(&ScenePlayMode);
  SetRankingTestPlaySource([] { return g_bTestPlay; });
  InstallObjectServices();
  platform::SetDialogIdleService(&DialogIdle);
  sRequestActions actions;
  actions.startStageFile = &StartStageFile;
  actions.loadReplay = &LoadReplayForPlay;
  actions.saveReplay = &SaveReplayOfAttempt;
  actions.replayFileName = &ProposeReplayFileName;
  SetRequestActions(actions);
  SetNameEntryFactory(&MakeNameEntryDlg);
  SetFileSelectFactory(&MakeFileSelectDlg);
  SetStartDialogRunner(&RunStartDialog);
}

void RemoveMainThreadServices() {
  platform::SetRequestHandler(nullptr);
  SetPlaySoundSender(nullptr);
  SetStageLoadMessageHandler(nullptr);
  SetStageLoadTurnHandler(nullptr);
  SetPlayModeSource(nullptr);
  SetRankingPlayModeSource(nullptr);
  SetRankingTestPlaySource(nullptr);
  platform::SetDialogIdleService(nullptr);
  SetRequestActions({});
  SetNameEntryFactory(nullptr);
  SetFileSelectFactory(nullptr);
  SetStartDialogRunner(nullptr);
}

std::string ReportLogFailureText(const std::string& path, int error) {
  std::string text = FormatText("%s を作成できません！\n%s", path.c_str(),
                                platform::Utf8ToCp932(std::strerror(error)).c_str());
  if (error == EACCES || error == EPERM || error == EROFS)
    text += "\nゲームのフォルダに書き込めるか確かめて下さい。";
  return text;
}

int WinMain(int argc, char** argv) {
  ErrLogSetup(0, "EC_Game.txt");
  g_nDataVersion = kDataVersion;
  g_bStripCR = 1;
  g_bNewerDataFile = 0;
  g_bEditorLaunch = 0;

  platform::BecomeMainThread();
  platform::CatchCloseSignals();
  ResetErrorClose();
  platform::cInstanceLock lock;
  std::string unlocked;
  // The report log is begun only by the instance that runs: a refused start must not empty
  // the running one's.
  if (const eInstance instance = TakeInstance(lock, unlocked); instance != eInstance::GoOn) {
    platform::LeaveMainThread();
    return instance == eInstance::Unanswered ? 1 : 0;
  }
  // The report log lies in the game folder; a folder that cannot be told (removed under the
  // program) is never taken for the root of the disk.
  const std::string folder = platform::CurrentFolder();
  const std::string reportPath =
      folder.empty() ? std::string("Report_Game.txt") : folder + "\\Report_Game.txt";
  if (!ReportOpen(reportPath.c_str())) {
    // Nothing can be logged here: the box says why.
    ReportUnlocked(unlocked);
    ErrBoxToStderr(ReportLogFailureText(reportPath, errno).c_str());
    platform::LeaveMainThread();
    return 1;
  }
  Report("App : ver %s", "821");
  ReportSystem();
  ReportUnlocked(unlocked);

  InstallMainThreadServices();
  // The sound font loads while the window, the data and the title are made.
  platform::PreloadMidiSynth();

  g_MainWnd.Setup(640, 480, 100, 100, 640, 480, WS_MAIN_WINDOW);
  platform::sVideoMode mode;
  std::string error;
  if (!platform::OpenVideo(mode, &error)) {
    ReportErr("%s", error.c_str());
    ErrBox("ウインドウが生成出来ません！");
    platform::LeaveMainThread();
    return 1;
  }
  platform::SetWindowSizeLimits(100, 100, 640, 480);
  g_hWnd.store(&g_MainWnd);
  g_MainWnd.WndProc(&g_MainWnd, WM_CREATE, 0, 0);
  // Without its id in the lock a later start finds no copy to end, and starts a second one.
  if (std::string why; lock.Held() && !lock.WriteOwnerId(&why))
    ReportHostPathStderr("The single-instance lock holds no id of this copy: %s", why);
  // A driver without focus (no display) counts as active from the window's creation.
  if (!platform::VideoReportsFocus())
    g_MainWnd.WndProc(&g_MainWnd, WM_ACTIVATEAPP, 1, 0);
  else
    platform::RaiseVideoWindow();
  g_MainWnd.Center();
  if (g_bEditorLaunch) NotifyEditorStart();

  int code = 0;
  if (!InitGame(argc, argv)) {
    code = StartUpDeclined() ? 0 : 1;
    // The window closed while a question of the start-up waited keeps its place, as one closed
    // during play does.
    if (StartUpDeclined() && (platform::CloseSignalPending() || platform::WindowCloseWaiting()))
      SaveWindowPlacement();
    ExitGame();
    if (g_bEditorLaunch) NotifyEditorEnd(0);
  } else {
    g_bStarted.store(1);
    if (thGame.Start(&GameLoop, nullptr)) {
      while (!platform::PostThreadMessage(thGame.ThreadId(), WM_APP, 0, 0)) platform::SleepMs(1);
    } else {
      PostErrorCloseToMainWindow();
    }
    code = MessagePump();
    // An error that ended the program ends it with the code of a failed start.
    if (ErrorCloseRequested()) code = 1;
    ExitGame();
  }
  RemoveMainThreadServices();
  platform::CloseVideo();
  platform::LeaveMainThread();
  return code;
}
