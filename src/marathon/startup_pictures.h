#pragma once
// The start window's five pictures, 900 x 600, drawn by the program itself:
// 1 a kayak paddler racing, 2 a canoe sprint race in lanes, 3 a canoe sprint
// race, 4 a dragon-boat race, 5 a kayak paddler in black and white.
#include <QImage>
#include <QString>

namespace kvmar {

inline constexpr int kStartPictures = 5;
inline constexpr int kStartPictureWidth = 900;
inline constexpr int kStartPictureHeight = 600;

// Picture 1..5 (another number gives picture 1).
QImage Startup_Picture(int number);
// Its name, as the trace shows it.
QString Startup_Picture_Name(int number);

}  // namespace kvmar
