// Start-up steps of the preference groups that are not built yet. Each group moves its step
// into its own file (user_controls.cpp) and deletes it here.
#include "core/user.h"

void CUser::LoadNoiseFilter() {}

void CUser::LoadControllerSetups() {}
