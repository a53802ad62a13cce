#ifndef ZAPLINE_BUTTONS_BUTTON_LIST_H_
#define ZAPLINE_BUTTONS_BUTTON_LIST_H_

// The button list: its walk with pauses (this header) and the split into
// tokens (button_token.h), which needs nothing of the platform and is also
// what the Linux components split a list with. This room uses only the
// platform layer; the back ends use it.

#include <functional>
#include <string>

#include "buttons/button_token.h"

// What a button action tells the walk.
enum class ButtonWalk { kGoOn, kStop };

using ButtonAction = std::function<ButtonWalk(const std::string& button)>;

// Walks a comma-separated button list from the front, consuming it: each
// token is trimmed; DELAY pauses 100 ms; every other token, the empty one
// included, goes to `action`, which may stop the walk. Whatever `action`
// raises passes through unchanged.
void ProcessButtonList(std::string& buttons, const ButtonAction& action);

#endif  // ZAPLINE_BUTTONS_BUTTON_LIST_H_
