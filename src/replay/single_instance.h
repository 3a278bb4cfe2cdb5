#pragma once
// One running copy of the program per user: the first copy holds a lock file
// in the user's runtime folder for its whole run; a later copy finds it held.
#include <QString>

namespace Replay_Instance {

// The lock's name (tests give each test its own).
void Set_Lock_Name(const QString& name);
QString Lock_Path();
// True when this process holds the lock (taken now or earlier); false when
// another running copy holds it. A lock left by a copy that died is taken over.
bool Claim();
// Claim; when another running copy holds the lock, the operator is told so.
bool Claim_Or_Refuse();
// Lets go of the lock (tests, and the end of the run).
void Release();

}  // namespace Replay_Instance
