#ifndef ZAPLINE_BUTTONS_BUTTON_TOKEN_H_
#define ZAPLINE_BUTTONS_BUTTON_TOKEN_H_

#include <string>

// The token that pauses instead of being sent.
extern const char kPauseToken[];

// The token of a comma-separated button list that begins at `*next`,
// trimmed of the framework's white space, with `*next` moved past it and
// its comma. Call while `*next` is below the list's size: a trailing
// comma therefore adds no token, any other comma ends one, empty ones
// included. Needs nothing of the platform, so whatever must see the list
// as the walk does can split it the same way.
std::string NextButtonToken(const std::string& buttons,
                            std::string::size_type* next);

#endif  // ZAPLINE_BUTTONS_BUTTON_TOKEN_H_
