/*
 * Keeps surfaces paired with the cBmpInfo records that describe how to build them. DDLoadSurfaces
 * rebuilds surfaces from the global records. The add, insert and remove functions change a surface
 * container and its info container at the same position, so a surface and its record share an
 * index only while both containers keep the same length. The release functions free surfaces but
 * keep their entries.
 */
#include "media/surface_list.h"

#include <iterator>

#include "foundation/file_data.h"
#include "foundation/message_box.h"
#include "foundation/report.h"
#include "media/surface_create.h"

namespace {

// Creation parameters of a surface made without a file: the file name is empty and the trailing
// numeric fields are zero.
cBmpInfo EmptyInfo(int colourKey, int ddMemory, int memoryType, std::intptr_t mirrorSource) {
  cBmpInfo info;
  info.Set("", colourKey, ddMemory, memoryType, mirrorSource, 0, 0, 0, 0, 0, 0);
  return info;
}

}  // namespace

// Each index a picks both surfaces[a] and g_lpDDBmpInfo[a], so surfaces needs g_nDDSurfaceCount
// entries; null indices loads 0 to n-1 in order. The first failure of a non-optional surface
// returns false at once, leaving earlier surfaces rebuilt and later ones as they were.
bool DDLoadSurfaces(DDSURFACEDATA* surfaces, const int* indices, int n) {
  if (!surfaces || !g_lpDDBmpInfo) return false;
  for (int i = 0; i < n; ++i) {
    const int a = indices ? indices[i] : i;
    if (a < 0 || a >= g_nDDSurfaceCount) {
      ErrLogF("DDLoadSurfaces : no surface %d", a);
      continue;
    }
    const cBmpInfo& info = g_lpDDBmpInfo[a];
    DDSURFACEDATA& surface = surfaces[a];
    // Released first, so a surface built earlier is replaced by a fresh one.
    DDReleaseSurface(&surface);
    if (info.szFile == "E") {
      if (!DDCreateSurface(&surface, info.nWidth, info.nHeight, info.bColorKey, info.nDDMemory,
                           info.nDTMemory, info.lpMirror, 0) &&
          !info.bOptional) {
        OutOfMemory();
        return false;
      }
      continue;
    }
    int readError = 0;
    const int code = DDCreateSurfaceFromFile(&surface, info.szFile.c_str(), info.bColorKey, g_nBpp,
                                             info.nDDMemory, info.nDTMemory, info.lpMirror,
                                             info.bIndexMap, info.nMirrorW, info.nMirrorH, 0,
                                             &readError);
    // A failure of an optional surface does not stop the loop.
    if (!DDLogCreateError(code) && !info.bOptional) {
      ErrBoxF("%s の読み込みに失敗！%s", info.szFile.c_str(), ReadFailureReason(readError).c_str());
      return false;
    }
  }
  return true;
}

bool DDAddSurface(cVector<DDSURFACEDATA>& surfaces, cVector<cBmpInfo>& infos, int width, int height,
                  int colourKey, int ddMemory, int memoryType, std::intptr_t mirrorSource) {
  // Both entries are appended before creation, so they stay in the containers even when creation
  // fails and false is returned.
  surfaces.emplace_back();
  infos.push_back(EmptyInfo(colourKey, ddMemory, memoryType, mirrorSource));
  return DDCreateSurface(&surfaces.back(), width, height, colourKey, ddMemory, memoryType,
                         mirrorSource, 0);
}

bool DDAddSurfaceToList(cList<DDSURFACEDATA>& surfaces, cList<cBmpInfo>& infos, int width,
                        int height, int colourKey, int ddMemory, int memoryType,
                        std::intptr_t mirrorSource) {
  surfaces.emplace_back();
  infos.push_back(EmptyInfo(colourKey, ddMemory, memoryType, mirrorSource));
  return DDCreateSurface(&surfaces.back(), width, height, colourKey, ddMemory, memoryType,
                         mirrorSource, 0);
}

bool DDInsertSurface(cList<DDSURFACEDATA>& surfaces, cList<cBmpInfo>& infos, int index, int width,
                     int height, int colourKey, int ddMemory, int memoryType,
                     std::intptr_t mirrorSource) {
  // Compared as unsigned, so a negative index appends too.
  if (static_cast<unsigned>(index) >= surfaces.size())
    return DDAddSurfaceToList(surfaces, infos, width, height, colourKey, ddMemory, memoryType,
                              mirrorSource);
  surfaces.emplace(std::next(surfaces.begin(), index));
  auto infoAt = infos.begin();
  // The info goes to the same position, or to the end when infos is shorter than index.
  std::advance(infoAt, std::min<std::size_t>(static_cast<std::size_t>(index), infos.size()));
  infos.insert(infoAt, EmptyInfo(colourKey, ddMemory, memoryType, mirrorSource));
  return DDCreateSurface(&surfaces[index], width, height, colourKey, ddMemory, memoryType,
                         mirrorSource, 0);
}

int DDRemoveSurface(cList<DDSURFACEDATA>& surfaces, cList<cBmpInfo>& infos,
                    DDSURFACEDATA* surface) {
  std::size_t position = 0;
  for (auto it = surfaces.begin(); it != surfaces.end(); ++it, ++position) {
    // Matched by address, so surface must point into this list; position tracks the index so the
    // info at the same place can be erased when there is one.
    if (&*it != surface) continue;
    DDReleaseSurface(surface);
    surfaces.erase(it);
    if (position < infos.size())
      infos.erase(std::next(infos.begin(), static_cast<std::ptrdiff_t>(position)));
    return 1;
  }
  return 0;
}

void DDReleaseSurfaces(cVector<DDSURFACEDATA>& surfaces) {
  // Entries stay in the vector, so its size is unchanged.
  for (int i = 0; i < static_cast<int>(surfaces.size()); ++i) DDReleaseSurface(&surfaces[i]);
}

void DDReleaseSurfaceList(cList<DDSURFACEDATA>& surfaces) {
  for (auto& surface : surfaces) DDReleaseSurface(&surface);
}
