/*
 * Hashes a name to a 32-bit seed (FNV-1a) and fills a picture's buffer from a caller's generator.
 * The generator is advanced, so a second fill with it continues the sequence instead of repeating
 * it.
 */
#include "random_pictures.h"

uint32_t SeedOf(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

void FillRandom(Picture& picture, double background, std::mt19937& random) {
  std::bernoulli_distribution isBackground(background);
  std::uniform_int_distribution<int> foreground(2, 255);
  std::uniform_int_distribution<int> zeroOrOne(0, 1);
  uint8_t* bytes = picture.Bits();
  for (int64_t n = 0; n < picture.ByteCount(); ++n) {
    bytes[n] = static_cast<uint8_t>(isBackground(random) ? zeroOrOne(random) : foreground(random));
  }
}
