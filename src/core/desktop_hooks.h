#pragma once
// Connects the keep-awake key press of the replay window's timer to the
// desktop's screen-saver inhibit. Called once at start.
namespace Non_dependant {
void Install_Keep_Awake();
}
