// Plays the wide random stages of the searches by place over many seeds, each once with the
// searches and once with the plain walks, and prints how many sub-steps were compared and how
// many differed (with the first sub-step of each seed that differs).
//   tool_index_compare [first seed] [count of seeds] [frames]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "objects/item.h"
#include "play/input.h"
#include "play/scene_manager.h"
#include "project/system_data.h"
#include "stages/index_stage.h"

namespace {

// The stage and the switches as a fresh project has them, and the scene's lists emptied.
void Reset(cPlayScene& scene, const cSystemData& system) {
  for (auto& group : scene.m_CharaGroup) group.clear();
  scene.m_ShotList.clear();
  g_CharaList.clear();
  g_ItemList.clear();
  g_Heroes.clear();
  g_SystemData = system;
  SetPlainStage();
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned first = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 100;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 40;
  static cPlayScene scene;
  InitInputs(1);
  g_pPlayScene = &scene;
  g_SceneManager.m_nGameKind = GAME_FREEPLAY;
  const cSystemData system = g_SystemData;
  unsigned long long compared = 0, differing = 0, seedsDiffering = 0;
  for (unsigned seed = first; seed < first + count; ++seed) {
    Reset(scene, system);
    const index_stage::sPlay plain =
        index_stage::Play(scene, seed, false, frames, index_stage::kWide);
    Reset(scene, system);
    const index_stage::sPlay indexed =
        index_stage::Play(scene, seed, true, frames, index_stage::kWide);
    const std::size_t n = std::min(plain.lines.size(), indexed.lines.size());
    unsigned long long here = plain.lines.size() != indexed.lines.size() ? 1 : 0;
    std::size_t firstAt = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (plain.lines[i] == indexed.lines[i]) continue;
      ++here;
      if (firstAt == n) firstAt = i;
    }
    compared += n;
    differing += here;
    if (here) {
      ++seedsDiffering;
      std::printf("seed %u: %llu sub-steps differ, the first at %zu\n", seed, here, firstAt);
    }
  }
  Reset(scene, system);
  g_pPlayScene = nullptr;
  std::printf(
      "%u seeds from %u, %d frames each: %llu sub-steps compared, %llu differ (%llu seeds)\n",
      count, first, frames, compared, differing, seedsDiffering);
  return differing == 0 ? 0 : 1;
}
