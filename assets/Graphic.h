// The picture catalogue: every picture the game draws, loaded once at start.
#pragma once

class Graphic {
  public:
    // Stores itself in the service table, then loads all 149 pictures.
    Graphic();
    // Leaves the service table.
    ~Graphic();

    int charaBlack[16];
    int playerShot[2];
    int block[9];
    int wheel[2];
    int rock;
    int boss1[3];
    int boss2black[7];
    int boss2white[17];
    int boss3[54];
    int drip[3];
    int enemyShot;
    int beamTank[3];
    int beamWide[2];
    int flyingBeam[3];
    int flyingWheel[2];
    int oni[4];
    int snake[3];
    int swordMan[4];
    int tackle[4];
    int beam[4];
    int sonicBoom;
    int haikei;
    int titleRe;
    int clear;
    int black;
};

static_assert(sizeof(Graphic) == 149 * sizeof(int), "the catalogue holds 149 pictures");
