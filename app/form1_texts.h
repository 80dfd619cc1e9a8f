#pragma once
// The window's own texts, in Italian. The bare window of the start-up
// benchmark shows the same ones.

inline constexpr const char* kForm1Caption = "Ruota";
inline constexpr const char* kCommand1Caption = "Ruota da solo";
// Ten spaces between "immagini" and "by": 41 characters in all.
inline constexpr const char* kLabel1Caption = "Rotazione immagini          by Team Ruota";
