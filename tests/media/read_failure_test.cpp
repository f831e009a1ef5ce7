// A bitmap, a sound or a music file whose read the system refuses is named in its own message
// with the system's reason below; one read whole but damaged keeps its message as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bmp_fixture.h"
#include "foundation/report.h"
#include "media/bgm.h"
#include "media/bmp_info.h"
#include "media/device.h"
#include "media/sound.h"
#include "media/surface_list.h"
#include "platform/audio_mixer.h"
#include "platform/message_box.h"
#include "platform/ogg_writer.h"
#include "platform/retried_call.h"
#include "platform/text_codec.h"
#include "platform/vorbis_trial.h"
#include "tests/support/scoped_value.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the text of every message box shown. The handler installed in SetUp converts each text
// to CP932, so it compares directly with a case's message.
std::vector<std::string> g_boxes;
// Must point into a string that outlives its use. The test's host string is declared before the
// scoped value that sets this, so it is destroyed after the value is restored.
std::string_view g_unreadable;  // every open of a host file so ending fails (EIO)

// Installed as the call fault hook for one test body. The emptiness check matters because
// ends_with("") is true for every path, so without it every open would fail with EIO.
int OpenOfUnreadableFails(std::string_view call, std::string_view path) {
  return call == "open" && !g_unreadable.empty() && path.ends_with(g_unreadable) ? EIO : 0;
}

// A readable mono 8-bit PCM file at 22050 Hz holding two samples of 200. The RIFF size 38 is 4 for
// "WAVE", 24 for the format chunk and 10 for the data chunk.
Bytes Wave() {
  cBytes file;
  file.Raw({'R', 'I', 'F', 'F'}).I32(38).Raw({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}).I32(16);
  file.I16(1).I16(1).I32(22050).I32(22050).I16(1).I16(8);
  file.Raw({'d', 'a', 't', 'a'}).I32(2).U8(200).U8(200);
  return file.data;
}

// A format 0 header with one track and a four-byte track holding only an end-of-track event.
Bytes Midi() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 4,
          0x00, 0xFF, 0x2F, 0x00};
}

enum class eLoad { Bitmap, Sound, Ogg, Midi };

// One parameter row. Its name becomes the test name through the instantiation's lambda.
struct sReadFailure {
  const char* name;
  eLoad load;
  const char* file;     // program path
  bool unreadable;      // its open fails (EIO); otherwise it holds damaged bytes
  std::string message;  // the box (a bitmap) or the report log (sounds and music), whole
};

class ReadFailure : public ::testing::TestWithParam<sReadFailure> {
 protected:
  void SetUp() override {
    // Answers OK at once, so no dialog waits for input.
    platform::SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
      g_boxes.push_back(platform::Utf8ToCp932(text));
      return platform::kAnswerOk;
    });
    g_boxes.clear();
    platform::AudioOpenOffline();
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    // Both slot tables start empty before m_bgm.Init takes them.
    for (int i = 0; i < BGM_SLOT_COUNT; ++i) m_ogg[i] = m_mid[i] = BGMINFO{};
    ASSERT_TRUE(m_bgm.Init(1, m_ogg, m_mid, BGM_SLOT_COUNT));
  }
  // Releases in the reverse order of SetUp. DDRelease runs for every case, including those that
  // never called DDInit.
  void TearDown() override {
    m_bgm.Release();
    DS_Release();
    platform::AudioClose();
    DDRelease();
    platform::SetMessageBoxHandler(nullptr);
  }

  cTempFolder m_folder;
  platform::cTrialOutcomeScope m_trialOutcome;
  // Handed to m_bgm.Init. Declared before m_bgm, so they are destroyed after it.
  BGMINFO m_ogg[BGM_SLOT_COUNT];
  BGMINFO m_mid[BGM_SLOT_COUNT];
  cBgm m_bgm;
};

TEST_P(ReadFailure, SaysTheSystemsReasonOnlyForARefusedRead) {
  const sReadFailure& c = GetParam();
  // Program paths use backslashes and host paths use slashes. For example, "bmp\\a.bmp" becomes
  // "bmp/a.bmp", and its folder "bmp" is made first.
  std::string host = c.file;
  std::replace(host.begin(), host.end(), '\\', '/');
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  // A damaged case gets the same five bytes for every loader. An unreadable case gets a
  // well-formed file, so only the injected open failure can make its read fail.
  if (!c.unreadable) {
    WriteBytes(host, {'B', 'M', 1, 2, 3});
  } else if (c.load == eLoad::Bitmap) {
    WriteBytes(host, MakeBmp(2, 1, 24, {0xFF0000, 0x00FF00}));
  } else if (c.load == eLoad::Sound) {
    WriteBytes(host, Wave());
  } else if (c.load == eLoad::Midi) {
    WriteBytes(host, Midi());
  } else {
    std::vector<float> tone;
    // 4410 samples at 44100 Hz is a tenth of a second of sine at amplitude 0.3.
    for (int i = 0; i < 4410; ++i) tone.push_back(0.3f * static_cast<float>(std::sin(i * 0.06)));
    ASSERT_TRUE(platform::WriteOggVorbis(host, tone, 1, 44100));
  }
  // Opened before the fault hook is installed, so the report's own open is never faulted and the
  // log holds only this case's lines.
  ASSERT_TRUE(ReportOpen("Report_Game.txt"));
  // For an unreadable case the suffix is the whole host path, so only that file's open fails.
  cScopedGlobal unreadable(g_unreadable, c.unreadable ? std::string_view(host) : "");
  cScopedGlobal fault(&platform::SetCallFaultHook, &OpenOfUnreadableFails);
  switch (c.load) {
    case eLoad::Bitmap: {
      cBmpInfo info;
      info.Set(c.file, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
      DDSURFACEDATA surface;
      ASSERT_TRUE(DDInit(0, nullptr, 64, 48, 32, 0, 1, 1, 60, 0, &surface, &info, 1));
      EXPECT_FALSE(DDLoadSurfaces(&surface, nullptr, 1));
      DDRelease();  // before the surface table goes
      break;
    }
    case eLoad::Sound: {
      DSSOUNDDATA sound;
      EXPECT_FALSE(DS_CreateSound(sound, c.file, 1, 0));
      break;
    }
    case eLoad::Ogg:
    case eLoad::Midi:
      m_bgm.SetBgm(BGM_STAGE, c.file, 100);
      EXPECT_EQ(m_bgm.Play(0, BGM_STAGE, 1, 0, 1), 0);
      break;
  }
  // Only the bitmap loader shows a box. Sounds and music must leave the report holding exactly the
  // message and one newline, in UTF-8.
  if (c.load == eLoad::Bitmap) {
    EXPECT_EQ(g_boxes, std::vector<std::string>{c.message});
  } else {
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(ReadText("Report_Game.txt"), platform::Cp932ToUtf8(c.message + "\n"));
  }
}

// Covers each of the four loaders, unreadable and damaged. "(Input/output error)" is the system's
// text for EIO.
INSTANTIATE_TEST_SUITE_P(
    Media, ReadFailure,
    ::testing::Values(
        sReadFailure{"BitmapUnreadable", eLoad::Bitmap, "bmp\\a.bmp", true,
                     "bmp\\a.bmp の読み込みに失敗！\n(Input/output error)"},
        sReadFailure{"BitmapDamaged", eLoad::Bitmap, "bmp\\a.bmp", false,
                     "bmp\\a.bmp の読み込みに失敗！"},
        sReadFailure{"SoundUnreadable", eLoad::Sound, "wav\\a.wav", true,
                     "wav\\a.wav の読み込みに失敗しました！\n(Input/output error)"},
        sReadFailure{"SoundDamaged", eLoad::Sound, "wav\\a.wav", false,
                     "wav\\a.wav の読み込みに失敗しました…\n不正なファイルです。\n"
                     "wav\\a.wav の読み込みに失敗しました！"},
        sReadFailure{"OggUnreadable", eLoad::Ogg, "bgm\\a.ogg", true,
                     "bgm\\a.ogg の読み込みに失敗しました！\n(Input/output error)"},
        sReadFailure{"OggDamaged", eLoad::Ogg, "bgm\\a.ogg", false,
                     "bgm\\a.ogg の読み込みに失敗しました！"},
        sReadFailure{"MidiUnreadable", eLoad::Midi, "bgm\\a.mid", true,
                     "Midi bgm\\a.mid Create ファイルが開けません\n(Input/output error)"},
        sReadFailure{"MidiDamaged", eLoad::Midi, "bgm\\a.mid", false,
                     "Midi bgm\\a.mid Init 標準MIDIでない(4)"}),
    [](const ::testing::TestParamInfo<sReadFailure>& info) { return info.param.name; });

}  // namespace
