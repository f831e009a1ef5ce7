#pragma once
// A dialog measured as the user sees it, once shown and laid out: the rectangles of its controls 1
// and 2 (x, y, width, height) and its own. The measure ends it with 1.
#include <gtest/gtest.h>

#include "platform/dialog_fit.h"
#include "platform/dialog_host.h"
#include "tests/support/long_wait.h"

struct sMeasuredDialog {
  int first[4] = {0, 0, 0, 0};
  int second[4] = {0, 0, 0, 0};
  int dialog[4] = {0, 0, 0, 0};
};

namespace measured_dialog_detail {
inline platform::cHostDialog* g_pMeasured = nullptr;
inline sMeasuredDialog g_measured;
inline cLongWait g_laidOut;
inline void MeasureShownDialog() {
  static int ticks = 0;
  if (!g_pMeasured || ++ticks < 50) return;
  sMeasuredDialog& m = g_measured;
  g_pMeasured->ControlRect(1, m.first[0], m.first[1], m.first[2], m.first[3]);
  g_pMeasured->ControlRect(2, m.second[0], m.second[1], m.second[2], m.second[3]);
  g_pMeasured->WindowRect(m.dialog[0], m.dialog[1], m.dialog[2], m.dialog[3]);
  // Once laid out on the screen: a control has no size of its own before.
  if (!g_laidOut.Over(m.first[2] > platform::ToScreen(1))) return;
  ticks = 0;
  g_laidOut.Restart();
  g_pMeasured->End(1);
}
}  // namespace measured_dialog_detail

inline sMeasuredDialog RunMeasured(platform::cHostDialog& dialog) {
  using namespace measured_dialog_detail;
  g_measured = sMeasuredDialog{};
  g_pMeasured = &dialog;
  platform::SetDialogIdleService(&MeasureShownDialog);
  EXPECT_EQ(dialog.RunModal(platform::sDialogEvents{}), 1);
  platform::SetDialogIdleService(nullptr);
  g_pMeasured = nullptr;
  return g_measured;
}
