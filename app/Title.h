// The title screen: the title picture, the prompt and the title tune, until Z
// starts a new game or the window is closed.
#pragma once

class Title {
  public:
    Title();
};
