// The start-up splash: a 215 x 150 true-colour picture on black, drawn in code, and its
// rotated, faded drawing (black pixels are left out).
#pragma once

#include <QImage>

class QPainter;

inline constexpr int kSplashWidth = 215;
inline constexpr int kSplashHeight = 150;

// The picture as stored: black background, 24-bit colours.
const QImage& SplashPicture();
// Draws the picture centred on (centreX, centreY), turned by `turn` of a full turn about its
// own centre, with the given opacity out of 255 and its black pixels transparent.
void DrawSplash(QPainter& painter, int centreX, int centreY, double turn, int opacity);
