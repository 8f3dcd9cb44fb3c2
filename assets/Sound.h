// The sound catalogue: six effects, the menu chime and four tunes.
#pragma once

class Sound {
  public:
    // Stores itself in the service table, then loads the eleven sounds.
    Sound();
    // Leaves the service table.
    ~Sound();

    int ok;
    int explode;
    int playerJump;
    int playerLand;
    int playerShoot;
    int playerDamaged;
    int playerDied;
    int bgmMenu;
    int bgmActionRock;
    int bgmActionCalm;
    int bgmBossRock;
};

static_assert(sizeof(Sound) == 11 * sizeof(int), "the catalogue holds 11 sounds");
