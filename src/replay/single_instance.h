#pragma once
// One running program per data folder, and one per login: the first program
// holds a lock on its data folder (a lock file there, and the folder itself)
// and one in the login's runtime folder for its whole run; a later program
// finds one of them held and is told which program holds it. A lock whose
// program died is free again (the system lets go of it with the program).
#include <QString>

namespace Replay_Instance {

// The lock file in the data folder, and the one in the runtime folder.
QString Lock_Path();
QString Login_Lock_Path();
// True when this process holds both locks (taken now or earlier); false
// when another running program holds either.
bool Claim();
// Claim; when another running program holds a lock, the operator is told
// which one, as far as it can be told.
bool Claim_Or_Refuse();
// Why the last Claim was refused: the data folder or login held, and by
// which program; empty after a Claim that succeeded.
QString Refusal();
// Lets go of the locks (tests, and the end of the run).
void Release();

}  // namespace Replay_Instance
