#pragma once
// Test and benchmark probes of the program, set only through the environment; without
// these variables the program behaves as it always does.
//
// BRINDO_TEST_LOGIN="name:password"  answers the login dialog with these values.
// BRINDO_TEST_SCREENSHOT=path         on a close by signal, saves the frame as a picture first.
// BRINDO_BENCH_STARTUP=1              when the login dialog has first painted, prints the
//                                     milliseconds since the process started and cancels it
//                                     (the program ends).
// BRINDO_BENCH_MEMORY=command         prints the resident memory at the login dialog, and once
//                                     logged in (BRINDO_TEST_LOGIN) and the view of that menu
//                                     command is open, prints it again.

class CMainFrame;

void InstallStartupProbes(CMainFrame* pFrame);
// The signal-close routine, with the screenshot probe in front when it is set.
void CloseFrameOnSignal(CMainFrame* pFrame);
