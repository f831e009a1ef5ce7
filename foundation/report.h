#pragma once
// The two text logs of the program, kept in the game folder and written in UTF-8.
//  - The report log "Report_Game.txt" is always on: created at start, then one line per
//    fault the program notices.
//  - The error log "EC_Game.txt" holds detailed diagnostics and has a switch that start-up
//    leaves off.
// Every line is written by opening the file, writing and closing it again, so the log is
// complete on disk whatever happens afterwards and any thread can write. A control character
// in a host's name a line shows (a line end in the game folder's) is written as its picture,
// so that one entry stays one line.
#include <string>
#include <string_view>
#include <vector>

// Report log: each returns 1 when the line was written, 0 when the log could not be opened.
int ReportOpen(const char* path);
int Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReportErrBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As ReportErrBox, and the text also goes to standard error as one line (start-up failures:
// the log may be what failed, and the program ends after the box).
int ReportErrBoxStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As Report, and the line also goes to standard error as the user reads it, whether the log
// could be written or not: a fault that nothing on the screen tells of.
int ReportStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line naming a host path that the program's text cannot hold (a name outside
// the game folder in a script cp932 lacks): the format's one "%s" takes the path as the host
// spells it; the format holds no other conversion.
int ReportHostPathStderr(const char* format, std::string_view hostPath);
int ReportSystem();
int ReportDisplay(int detail);
// The path the report log was opened with (empty before ReportOpen).
std::string ReportPath();

// While one lives, Report and ReportErr called on its thread write nothing (and return 0):
// for a read made only to look ahead, whose faults the real read names afterwards.
class cQuietReports {
 public:
  cQuietReports();
  ~cQuietReports();
  cQuietReports(const cQuietReports&) = delete;
  cQuietReports& operator=(const cQuietReports&) = delete;
};

// Error log. The setup names the file and turns the log on or off. The run's first line empties
// the file of what an earlier run left (once in the process, whatever the setup does); every
// later line is appended to what the file holds. Every line of every thread is kept: lines are
// written one at a time.
void ErrLogSetup(int enabled, const char* path);
bool ErrLogEnabled();
void ErrLog(const char* text);
void ErrLogStr(const char* text);
void ErrLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As ErrLogF, then the main window is asked to close, also while the log is off.
void ErrLogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Display lines for ReportDisplay, supplied by the media library once a device exists.
using DisplayReportSource = void (*)(std::vector<std::string>& lines, int detail);
void SetDisplayReportSource(DisplayReportSource source);

// Video memory in whole megabytes; both 0 where the host has no such figure.
void GetVramMB(int* total, int* free);
// The first display device's driver interface version; 99999 when it cannot be known.
int GetDDIVersion();
// True when the host system's version is major.minor or later (the kernel version here).
bool IsWindowsVersionAtLeast(int major, int minor);
