// The state shared by every part of the game: the service table, the three
// object registries and the pointers to the running stage's stage, player and map.
#pragma once

#include <set>

class File;
class Graphic;
class Sound;
class Input;
class Main;
class All;
class Enemy;
class Stage;
class World;
class Player;
class PlayerShot;
class Map;

// The five services, in the order they are created. Each stores itself here as
// the first thing its constructor does, and leaves when it is deleted.
struct Services {
    File* file = nullptr;
    Graphic* graphic = nullptr;
    Sound* sound = nullptr;
    Input* input = nullptr;
    Main* main = nullptr;
};

// Registries are ordered by object address; a std::set keeps iterators to other
// entries valid when one entry is erased, which the stage's walks rely on.
using ObjectRegistry = std::set<All*>;
using EnemyRegistry = std::set<Enemy*>;
using ShotRegistry = std::set<PlayerShot*>;

class Obj {
  public:
    Services services;
    ObjectRegistry objectRegistry;
    EnemyRegistry enemyRegistry;
    Stage* currentStage = nullptr;
    World* currentWorld = nullptr; // the current stage, as the world sees it
    Player* currentPlayer = nullptr;
    ShotRegistry shotRegistry;
    Map* currentMap = nullptr;
};

extern Obj obj;
