/*
 * Shows the error box for an unreadable data file, naming the file and why it failed.
 */
#include "project/load_failure.h"

#include "foundation/file_data.h"
#include "foundation/report.h"

void ReportLoadFailure(const char* name, int readError) {
  // The flag is whatever the last open left, so callers clear it before opening.
  if (g_bNewerDataFile)
    ReportErrBox(
        "%s の読み込みに失敗しました！\nソフトより上位のバージョンのファイルは使用できません。",
        name);
  else
    ReportErrBox("%s の読み込みに失敗しました！%s", name, ReadFailureReason(readError).c_str());
}
