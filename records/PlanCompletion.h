#pragma once
// Completing a track plan: a communication record is written from the plan (its comment as
// the text, the moment of completion as the time) and the plan removed, both or neither.

#include <string>

class CDbConnection;

namespace trackplan {

// 1: done; 0: the plan is no longer there (nothing written); -1: failed, nothing changed,
// the statement and the error in error.
int Complete(CDbConnection* pConnection, int nPlanId, std::string& error);

} // namespace trackplan
