/*
 * Plays background music by slot from two tables kept parallel by slot, one of Ogg files and one
 * of MIDI files, each entry a name and a volume. cBgm keeps the type each slot was given and the
 * player each channel last started. Ogg songs go through cVox, which opens the audio device once
 * and owns up to 64 voices, of which Play lets one sound at a time. MIDI songs go to m_Ggs when
 * its Init succeeds and to the MIDI set otherwise. cBgm::Init must succeed first: until then
 * SetBgm and Play return 1 and change nothing, then SetBgm names a slot's file and Play picks a
 * side by the slot's type and stops the other.
 */
#include "media/bgm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/file_data.h"
#include "foundation/message_box.h"
#include "foundation/report.h"
#include "platform/audio_mixer.h"
#include "platform/ogg_stream.h"

namespace {

// snprintf cuts the name to the size of szFile with a closing NUL; the other fields stay as a
// default BGMINFO has them.
BGMINFO Entry(const char* file) {
  BGMINFO e;
  std::snprintf(e.szFile, sizeof(e.szFile), "%s", file);
  return e;
}

void SetEntry(BGMINFO& e, const std::string& file, int volume) {
  std::snprintf(e.szFile, sizeof(e.szFile), "%s", file.c_str());
  e.nVolume = volume;
}

}  // namespace

BGMINFO g_BgmOggTable[BGM_SLOT_COUNT] = {Entry("bgm\\Title.ogg"), Entry("bgm\\WorldMap.ogg"),
                                         Entry("bgm\\Challenge.ogg"), Entry("bgm\\Option.ogg"),
                                         Entry("bgm\\Stage.ogg")};
BGMINFO g_BgmMidTable[BGM_SLOT_COUNT] = {Entry("bgm\\Title.mid"), Entry("bgm\\WorldMap.mid"),
                                         Entry("bgm\\Challenge.mid"), Entry("bgm\\Option.mid"),
                                         Entry("bgm\\Stage.mid")};

cBgm g_Bgm;

// ---- Ogg Vorbis players ------------------------------------------------------------------

cVox::cVox() = default;

cVox::~cVox() { Release(); }

bool cVox::Init() {
  // The device is opened once; later calls succeed without opening it again until Release closes
  // it.
  if (m_bLoaded) return true;
  if (!platform::AudioOpenDevice()) {
    ErrBox("oggの初期化に失敗！");
    return false;
  }
  m_bLoaded = true;
  return true;
}

bool cVox::Create(int n) {
  // The old voices are dropped before the count is checked, so a refused count leaves no voices
  // and Voice gives null for every channel.
  m_Voices.clear();
  m_nPlaying = -1;
  if (n < 0 || n > 64) {
    OutOfMemory();
    return false;
  }
  for (int i = 0; i < n; ++i) m_Voices.push_back(std::make_unique<platform::cOggVoice>());
  return true;
}

platform::cOggVoice* cVox::Voice(int channel) const {
  // Also gives null for -1, the m_nPlaying value of no song.
  if (channel < 0 || channel >= static_cast<int>(m_Voices.size())) return nullptr;
  return m_Voices[static_cast<std::size_t>(channel)].get();
}

bool cVox::Play(int channel, const BGMINFO* entry, int loop, int volume) {
  // An empty name returns before Stop, so the song playing goes on.
  if (!entry || entry->szFile[0] == '\0') return false;
  // Whichever channel played last is stopped first, and m_nPlaying stays -1 until a load succeeds.
  Stop();
  platform::cOggVoice* voice = Voice(channel);
  if (!voice) return false;
  // Reset also puts the gain back to full, so that a song at volume 100 after a quieter one
  // is not played at the quieter one's volume.
  voice->Reset();
  int readError = 0;
  if (!voice->Load(entry->szFile, &readError)) {
    ReportErr("%s の読み込みに失敗しました！%s", entry->szFile, ReadFailureReason(readError).c_str());
    m_nPlaying = -1;
    return false;
  }
  // Gain is volume / 100, e.g. 40 gives 0.4. A volume of 100 or more keeps the full gain Reset
  // set.
  if (volume < 100) voice->SetVolume(static_cast<float>(volume * 0.01));
  voice->SetLoop(loop ? platform::cOggVoice::kLoopForever : 0);
  voice->Play();
  m_nPlaying = channel;
  return true;
}

void cVox::Stop() {
  if (platform::cOggVoice* voice = Voice(m_nPlaying)) voice->Stop();
  m_nPlaying = -1;
}

void cVox::SetVolume(int channel, int volume) {
  // No clamp here: 150 gives a gain of 1.5.
  if (platform::cOggVoice* voice = Voice(channel))
    voice->SetVolume(static_cast<float>(volume * 0.01));
}

void cVox::Release() {
  // Voices go before the device they play on; the device is closed only when Init opened it.
  m_Voices.clear();
  m_nPlaying = -1;
  if (m_bLoaded) platform::AudioClose();
  m_bLoaded = false;
}

// ---- the manager -------------------------------------------------------------------------

cBgm::~cBgm() { Release(); }

bool cBgm::Init(int channels, BGMINFO* ogg, BGMINFO* mid, int count) {
  // Release first, so a second Init starts from nothing. m_bInit is set before SetChannels, which
  // does nothing while it is false.
  Release();
  m_bInit = true;
  m_bGgs = m_Ggs.Init();
  if (!m_bGgs) m_MidiSet.Clear();
  if (!m_Vox.Init()) {
    // Without the Ogg side the manager stays off as a whole rather than half set up.
    m_bInit = false;
    m_bGgs = false;
    return false;
  }
  SetChannels(channels);
  m_pOggTable = ogg;
  m_pMidTable = mid;
  // No slots unless both tables are given, and a negative count gives 0. Every slot starts at type
  // 0, which Play tries as Ogg and then as MIDI.
  m_nSlots = ogg && mid ? std::max(count, 0) : 0;
  m_Type.assign(static_cast<std::size_t>(m_nSlots), 0);
  return true;
}

void cBgm::SetChannels(int n) {
  if (!m_bInit) return;
  n = std::max(n, 0);
  if (!m_bGgs) m_MidiSet.SetChannels(n);
  m_Vox.Create(n);
  m_State.assign(static_cast<std::size_t>(n), 0);
}

int cBgm::SetBgm(int slot, const char* file, int volume) {
  // Returns 1 with nothing done while not initialized.
  if (!m_bInit) return 1;
  if (slot < 0 || slot >= m_nSlots) return 0;
  std::string name = file ? file : "";
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = name.substr(dot + 1);
    // Only the exact lower- or upper-case extensions match. "song.MID" is stored as "song.mid"
    // with type 2 and the Ogg entry kept; "song.Mid" falls through.
    if (ext == "mid" || ext == "MID") {
      SetEntry(m_pMidTable[slot], name.substr(0, dot + 1) + "mid", volume);
      m_Type[slot] = 2;
      return 1;
    }
    if (ext == "ogg" || ext == "OGG") {
      SetEntry(m_pOggTable[slot], name, volume);
      m_Type[slot] = 1;
      return 1;
    }
  } else {
    // A name with no dot, or a null file, empties both entries with volume 0.
    name.clear();
    volume = 0;
  }
  // Any other extension, such as ".wav", goes into both tables as type 0 and returns 0; Play then
  // tries it with both players.
  SetEntry(m_pMidTable[slot], name, volume);
  SetEntry(m_pOggTable[slot], name, volume);
  m_Type[slot] = 0;
  return 0;
}

bool cBgm::PlayOgg(int channel, int slot, int loop) {
  // No slot check here: Play checks the slot first.
  return m_Vox.Play(channel, &m_pOggTable[slot], loop, m_pOggTable[slot].nVolume);
}

bool cBgm::PlayMidi(int channel, int slot, int loop) {
  const BGMINFO& e = m_pMidTable[slot];
  // Only m_Ggs takes the entry's volume.
  if (m_bGgs) return m_Ggs.Play(channel, e.szFile, loop, e.nVolume);
  return m_MidiSet.Play(channel, e.szFile, loop);
}

void cBgm::StopMidi(int pause) {
  if (m_bGgs) {
    m_Ggs.Stop(pause);
  } else {
    m_MidiSet.Stop(pause);
  }
}

int cBgm::Play(int channel, int slot, int loop, int pause, int force) {
  // The current slot is not restarted unless force is non-zero; that case returns 1, as does not
  // being initialized.
  if (!m_bInit || (slot == m_nCurrent && force == 0)) return 1;
  if (slot < 0 || slot >= m_nSlots || channel < 0 || channel >= static_cast<int>(m_State.size()))
    return 0;
  m_nCurrent = slot;
  const int type = m_Type[slot];
  // Types 0 and 1 try Ogg. When it plays, MIDI stops, paused with the caller's pause only for type
  // 0.
  if (type != 2 && PlayOgg(channel, slot, loop)) {
    m_State[channel] = 1;
    StopMidi(type == 0 ? pause : 0);
    return 1;
  }
  // Type 2, or type 0 whose Ogg failed, tries MIDI. When it plays, the Ogg voice stops.
  if (type != 1 && PlayMidi(channel, slot, loop)) {
    m_State[channel] = 2;
    m_Vox.Stop();
    return 1;
  }
  // Both failed: nothing plays and no slot is current, so the same slot can be tried again without
  // force.
  m_State[channel] = 0;
  m_nCurrent = -1;
  StopMidi(0);
  m_Vox.Stop();
  return 0;
}

void cBgm::Stop() {
  if (!m_bInit) return;
  // m_nCurrent is kept, so Play of the same slot after Stop without force returns 1 and plays
  // nothing.
  StopMidi(0);
  m_Vox.Stop();
}

void cBgm::Release() {
  if (!m_bInit) return;
  m_Vox.Release();
  // MIDI is released through the player Init chose.
  if (m_bGgs) {
    ReleaseGgs4();
  } else {
    m_MidiSet.Clear();
  }
  m_bGgs = false;
  m_nCurrent = -1;
  m_bInit = false;
}

int cBgm::Type(int slot) const {
  // An out-of-range slot or channel gives 0 in both Type and State.
  return slot >= 0 && slot < static_cast<int>(m_Type.size()) ? m_Type[slot] : 0;
}

int cBgm::State(int channel) const {
  return channel >= 0 && channel < static_cast<int>(m_State.size()) ? m_State[channel] : 0;
}
